/*
 * Turns Qt's reachability into the app's own path status and hands it to one handler. start()
 * loads the backend, connects the change signal and then reports the current reachability, so both
 * routes pass through pathStatusFor(). When no backend loads or no instance exists, start()
 * returns and the handler is not called.
 */
#include "Platform/Device/NetworkPathMonitor.h"

#include "Platform/Async/MainThread.h"

namespace Platform::Device {

NetworkPathStatus pathStatusFor(QNetworkInformation::Reachability reachability) {
    switch (reachability) {
    case QNetworkInformation::Reachability::Online:
        return NetworkPathStatus::satisfied;
    case QNetworkInformation::Reachability::Site:
    case QNetworkInformation::Reachability::Local:
        return NetworkPathStatus::requiresConnection;
    case QNetworkInformation::Reachability::Disconnected:
        return NetworkPathStatus::unsatisfied;
    // Falls out of the switch to the shared return below.
    case QNetworkInformation::Reachability::Unknown:
        break;
    }
    return NetworkPathStatus::unknown;
}

QtNetworkPathMonitor::QtNetworkPathMonitor()
    : context_(std::make_unique<QObject>()) {}

QtNetworkPathMonitor::~QtNetworkPathMonitor() = default;

void QtNetworkPathMonitor::start(std::function<void(NetworkPathStatus)> handler) {
    assertMainThread("QtNetworkPathMonitor::start");
    // Loading again is harmless: the backend that is loaded already stays.
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return;
    QNetworkInformation *information = QNetworkInformation::instance();
    if (!information)
        return;
    // The connection hangs on context_: destroying the monitor destroys it and ends the reports.
    QObject::connect(
        information, &QNetworkInformation::reachabilityChanged, context_.get(),
        [handler](QNetworkInformation::Reachability reachability) { handler(pathStatusFor(reachability)); });
    // Runs the handler before start() returns.
    handler(pathStatusFor(information->reachability()));
}

} // namespace Platform::Device
