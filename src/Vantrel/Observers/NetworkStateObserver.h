#pragma once
// The device's connectivity as the banners and the voice screen read it, from the platform's
// network path monitor. Nothing is watched until start(), which the app state calls once it starts
// its observers. Main thread.
#include "Platform/Container/Container.h"
#include "Platform/Device/NetworkPathMonitor.h"
#include "Platform/Reactive/Published.h"

#include <memory>

namespace Vantrel {

enum class NetworkState { available, maybeAvailable, unavailable, unknown };

NetworkState networkStateFor(Platform::Device::NetworkPathStatus status);

class NetworkStateObserver {
public:
    explicit NetworkStateObserver(std::shared_ptr<Platform::Device::NetworkPathMonitor> monitor);

    // unknown until the monitor's first report; every report is published.
    const Platform::Published<NetworkState> &state() const { return state_; }

    // Starts the monitor; nothing stops it. A second call does nothing.
    void start();

private:
    std::shared_ptr<Platform::Device::NetworkPathMonitor> monitor_;
    Platform::Published<NetworkState> state_{NetworkState::unknown};
    bool started_ = false;
};

inline constexpr Platform::Key<NetworkStateObserver> networkStateObserverKey{"networkStateObserver"};

} // namespace Vantrel
