#include "Vantrel/UI/Banners/BannerSources.h"

#include "Flagpole/FeatureFlagRegistrations.h"
#include "Tarvik/DomainServices.h"
#include "Vantrel/Registrations.h"
#include "Vantrel/UI/Banners/BannerBuilders.h"

namespace Vantrel {

namespace {

template <typename T, typename Build>
BannerManager::Source present(Platform::Publisher<std::optional<T>> states, BannerTypePriority kind,
                              Build build) {
    return states.filter([](const std::optional<T> &state) { return state.has_value(); })
        .map([kind, build](const std::optional<T> &state) {
            return OptionalBannerWithType{build(*state), kind};
        });
}

template <typename T, typename Build>
BannerManager::Source every(Platform::Publisher<T> states, BannerTypePriority kind, Build build) {
    return states.map([kind, build](const T &state) { return OptionalBannerWithType{build(state), kind}; });
}

} // namespace

std::vector<BannerManager::Source> bannerSources(const BannerSourceStates &states) {
    std::vector<BannerManager::Source> sources{
        present(states.failwhale, BannerTypePriority::failwhale, Banners::outageBanner),
        present(states.sunset, BannerTypePriority::sunset, Banners::sunsetBanner),
        every(states.network, BannerTypePriority::network, Banners::networkBanner),
        present(states.feedback, BannerTypePriority::feedback, Banners::thanksBanner),
    };
    if (states.powerBanners)
        sources.push_back(every(states.power, BannerTypePriority::power, Banners::powerBanner));
    return sources;
}

std::shared_ptr<BannerManager> makeBannerManager(Platform::Container &container) {
    const auto failwhale = container.resolve(failwhaleStateObserverKey);
    const auto sunset = container.resolve(sunsetStateObserverKey);
    const auto network = container.resolve(networkStateObserverKey);
    const auto feedback = container.resolve(Tarvik::feedbackStateObserverKey);
    const auto power = container.resolve(powerStateObserverKey);
    const auto flags = container.resolve(Flagpole::localFeatureFlagManagerKey);
    return Platform::makeService<BannerManager>([=] {
        return bannerSources({failwhale->state().publisher(), sunset->state().publisher(),
                              network->state().publisher(), feedback->thanksPublisher(),
                              power->state().publisher(),
                              flags->boolFor(Flagpole::LocalFeatureFlagKey::powerStateTrackingBanners)});
    });
}

} // namespace Vantrel
