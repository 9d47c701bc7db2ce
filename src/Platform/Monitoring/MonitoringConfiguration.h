#pragma once
// What the monitoring client is configured with, as the SDK's configuration builder would make it.
// Defaults are the client's own (logs sampled at 100 %, sessions at 100 %, nothing tracked).
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace Platform::Monitoring {

// Tells the client how far the device clock is from server time; records are dated in server time.
class ServerDateProvider {
public:
    virtual ~ServerDateProvider() = default;
    // Calls offsetKnown once (from any thread) with server time minus device time.
    virtual void synchronize(std::function<void(std::chrono::milliseconds offset)> offsetKnown) = 0;
};

struct Configuration {
    // The service's public client token (not a secret: every installed copy carries it). Never
    // written into a record.
    QString clientToken;
    QString environment;
    // Real-user monitoring is on when an application id is given.
    std::optional<QString> rumApplicationId;
    // Per cent of log records sent (after the logger's threshold).
    double logsSampleRate = 100;
    // Per cent of real-user-monitoring sessions recorded.
    double sessionSampleRate = 100;
    // View and action tracking with the client's default predicates (recorded once screens exist).
    bool trackViews = false;
    bool trackActions = false;
    // Main-thread tasks longer than this are reported; absent: not reported.
    std::optional<std::chrono::milliseconds> longTaskThreshold;
    // Hosts whose requests are first-party (their subdomains too).
    QStringList firstPartyHosts;
    std::shared_ptr<ServerDateProvider> serverDateProvider;
    // The client's default service name.
    QString serviceName = QStringLiteral("vantrel-client");

    // The two ways the facade builds it.
    static Configuration logsOnly(QString clientToken, QString environment);
    static Configuration withRum(QString rumApplicationId, QString clientToken, QString environment);
};

} // namespace Platform::Monitoring
