#pragma once
// The banner manager's sources over the app's observers, in the order it follows them: outage,
// sunset, network, thank-you, the battery while the local switch powerStateTrackingBanners is on, and
// the voice engine while the local switch bannerVeliskUI is on.
// An absent outage, sunset or thank-you state yields nothing (it removes no banner).
#include "API/StatusBodies.h"
#include "Platform/Container/Container.h"
#include "Tarvik/FeedbackStateObserver.h"
#include "Vantrel/Observers/NetworkStateObserver.h"
#include "Vantrel/Observers/PowerStateObserver.h"
#include "Vantrel/UI/Banners/BannerManager.h"
#include "Velisk/Velisk.h"

namespace Vantrel {

inline constexpr Platform::Key<BannerManager> bannerManagerKey{"bannerManager"};

struct BannerSourceStates {
    Platform::Publisher<std::optional<API::ServerStatusResponse>> failwhale;
    Platform::Publisher<std::optional<API::SunsetResponse>> sunset;
    Platform::Publisher<NetworkState> network;
    Platform::Publisher<std::optional<Tarvik::Thanks>> feedback;
    Platform::Publisher<PowerState> power;
    bool powerBanners = false;
    // The voice engine's states, while the app's banner reports the recording; and the clock of the
    // recording banner's level.
    std::optional<Platform::Publisher<Velisk::VeliskState>> velisk = std::nullopt;
    std::shared_ptr<Platform::Clock> clock = nullptr;
};

std::vector<BannerManager::Source> bannerSources(const BannerSourceStates &states);

// The manager over the registered observers; not started.
std::shared_ptr<BannerManager> makeBannerManager(Platform::Container &container);

} // namespace Vantrel
