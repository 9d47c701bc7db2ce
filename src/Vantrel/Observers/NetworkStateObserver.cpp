/*
 * Translates the monitor's path statuses into the app's own states: start() gives the monitor one
 * handler, and each report passes through networkStateFor() into the published value.
 */
#include "Vantrel/Observers/NetworkStateObserver.h"

#include "Platform/Async/MainThread.h"

namespace Vantrel {

using Platform::Device::NetworkPathStatus;

NetworkState networkStateFor(NetworkPathStatus status) {
    switch (status) {
    case NetworkPathStatus::satisfied:
        return NetworkState::available;
    case NetworkPathStatus::requiresConnection:
        return NetworkState::maybeAvailable;
    case NetworkPathStatus::unsatisfied:
        return NetworkState::unavailable;
    case NetworkPathStatus::unknown:
        break;
    }
    // Reached for unknown, and for a value outside the enumeration, since the switch has no
    // default.
    return NetworkState::unknown;
}

NetworkStateObserver::NetworkStateObserver(std::shared_ptr<Platform::Device::NetworkPathMonitor> monitor)
    : monitor_(std::move(monitor)) {}

void NetworkStateObserver::start() {
    Platform::assertMainThread("NetworkStateObserver::start");
    if (started_)
        return;
    // Set before the monitor starts, so a start() made from within that call returns at once.
    started_ = true;
    // The handler holds the published value, not the observer: copies share one value.
    monitor_->start(
        [state = state_](NetworkPathStatus status) mutable { state.set(networkStateFor(status)); });
}

} // namespace Vantrel
