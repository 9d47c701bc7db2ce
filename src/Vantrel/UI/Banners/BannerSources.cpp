/*
 * Turns the states of the app's observers into streams of typed banners that a BannerManager
 * follows. makeBannerManager resolves the observers up front, then its factory lambda puts their
 * publishers into a BannerSourceStates and passes that to bannerSources, which pairs each state's
 * banner with its BannerTypePriority. The two optional sources are appended after the four fixed
 * ones, so a switch never shifts the fixed ones.
 */
#include "Vantrel/UI/Banners/BannerSources.h"

#include "Flagpole/FeatureFlagRegistrations.h"
#include "Tarvik/DomainServices.h"
#include "Vantrel/Observers/FailwhaleStateObserver.h"
#include "Vantrel/Observers/NetworkStateObserver.h"
#include "Vantrel/Observers/PowerStateObserver.h"
#include "Vantrel/Observers/SunsetStateObserver.h"
#include "Vantrel/SharedServices.h"
#include "Vantrel/UI/Banners/BannerBuilders.h"

namespace Vantrel {

namespace {

// The filter runs before the map, so the dereference in the map has a value to read and build
// receives a plain T. Without it, an absent state would dereference an empty optional.
template <typename T, typename Build>
BannerManager::Source present(Platform::Publisher<std::optional<T>> states, BannerTypePriority kind,
                              Build build) {
    return states.filter([](const std::optional<T> &state) { return state.has_value(); })
        .map([kind, build](const std::optional<T> &state) {
            return OptionalBannerWithType{build(*state), kind};
        });
}

// Nothing is filtered here, so build is called for each published state and has to cope with the
// whole range of T.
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
    if (states.velisk) {
        // idle says nothing: a result keeps its banner for its time when the engine goes idle.
        sources.push_back(states.velisk
                              ->filter([](const Velisk::VeliskState &state) {
                                  return state.kind != Velisk::VeliskState::Kind::idle;
                              })
                              .map([clock = states.clock](const Velisk::VeliskState &state) {
                                  // clock was copied into the closure because states is only
                                  // borrowed for the call to bannerSources, while this mapping
                                  // runs later, when states arrive.
                                  return OptionalBannerWithType{Banners::veliskBanner(state, clock),
                                                                BannerTypePriority::velisk};
                              }));
    }
    return sources;
}

std::shared_ptr<BannerManager> makeBannerManager(Platform::Container &container) {
    const auto failwhale = container.resolve(failwhaleStateObserverKey);
    const auto sunset = container.resolve(sunsetStateObserverKey);
    const auto network = container.resolve(networkStateObserverKey);
    const auto feedback = container.resolve(Tarvik::feedbackStateObserverKey);
    const auto power = container.resolve(powerStateObserverKey);
    const auto flags = container.resolve(Flagpole::localFeatureFlagManagerKey);
    const auto clock = container.resolve(clockKey);
    // The engine is made only when the switch asks for its banner.
    const auto velisk = [weak = container.weak(), flags]() -> std::shared_ptr<Velisk::Velisk> {
        // The enclosing lambda is invoked on the spot, so the switch is read once per manager:
        // turning it on later does not add the voice source to this one.
        if (!flags->boolFor(Flagpole::LocalFeatureFlagKey::bannerVeliskUI))
            return nullptr;
        return weak.resolve(Velisk::veliskKey);
    }();
    // The capture copies the resolved handles and leaves container out, so the factory does not
    // depend on the container reference staying valid.
    return Platform::makeService<BannerManager>([=] {
        // Filled by position, so the order must match the fields of BannerSourceStates. The last
        // two, velisk and clock, keep their defaults until they are set below.
        BannerSourceStates states{failwhale->state().publisher(),
                                  sunset->state().publisher(),
                                  network->state().publisher(),
                                  feedback->thanksPublisher(),
                                  power->state().publisher(),
                                  flags->boolFor(Flagpole::LocalFeatureFlagKey::powerStateTrackingBanners)};
        if (velisk)
            states.velisk = velisk->statePublisher();
        states.clock = clock;
        return bannerSources(states);
    });
}

} // namespace Vantrel
