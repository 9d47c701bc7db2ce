#pragma once
// The device's network path: whether a connection to the internet exists, may exist, or does not.
// The desktop reads it from Qt's network-information backend; tests report paths by hand
// (FakeDevice.h). Main thread.
#include <QNetworkInformation>

#include <functional>
#include <memory>

namespace Platform::Device {

enum class NetworkPathStatus {
    satisfied,          // the internet is reachable
    requiresConnection, // only a local network or a captive site is: the internet may follow
    unsatisfied,        // no network at all
    unknown,
};

class NetworkPathMonitor {
public:
    virtual ~NetworkPathMonitor() = default;
    // Begins reporting: handler gets the current status at once when the monitor knows one, then
    // every change, on the main thread, for as long as the monitor lives. Called once.
    virtual void start(std::function<void(NetworkPathStatus)> handler) = 0;
};

// Online is the internet; a site or a local network may still lead there; disconnected is none.
NetworkPathStatus pathStatusFor(QNetworkInformation::Reachability reachability);

// Over QNetworkInformation, whose backend start() loads. Without a backend for reachability (a
// system without NetworkManager, say) it reports nothing, so the path stays unknown.
class QtNetworkPathMonitor final : public NetworkPathMonitor {
public:
    QtNetworkPathMonitor();
    ~QtNetworkPathMonitor() override;
    void start(std::function<void(NetworkPathStatus)> handler) override;

private:
    std::unique_ptr<QObject> context_;
};

} // namespace Platform::Device
