#pragma once
// The monitoring client's core (the SDK's "default core"): its configuration, the user
// information, the clock in server time, the sampling draws and the two record queues. Loggers and
// the real-user monitor are built on it. Records are JSON objects (README: Telemetry records),
// batched and POSTed by a TelemetryUploader per endpoint; nothing is sent when an endpoint is
// empty, and nothing the caller does ever waits for or fails on the network.
//
// Made and destroyed on the main thread; everything else may be called from any thread.
#include "Platform/Async/Clock.h"
#include "Platform/Monitoring/MonitoringConfiguration.h"
#include "Platform/Monitoring/MonitoringTypes.h"

#include <QJsonObject>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

namespace Platform {
class TelemetryUploader;
}

namespace Platform::Monitoring {
class LocalLogFile;
}

namespace Platform::Monitoring {

enum class RecordKind { log, rum };

// Facts about the running application attached to every record.
struct ApplicationContext {
    QString applicationName;
    QString version;
    qint64 processId = 0;
    static ApplicationContext current(); // from QCoreApplication
};

// Where records go and what the core depends on; tests inject all of it.
struct CoreEnvironment {
    QUrl logsEndpoint;
    QUrl rumEndpoint;
    std::chrono::milliseconds uploadInterval{5000};
    std::shared_ptr<Clock> clock;   // default: SystemClock
    RandomSource random;            // default: systemRandomSource()
    ApplicationContext application; // default: ApplicationContext::current()
    TrackingConsent consent = TrackingConsent::granted;
    // The "network" object of log records from loggers that send network information; default:
    // the reachability Qt reports when a network-information backend is loaded, else "unknown".
    std::function<QJsonObject()> networkInfo;
    // Where this computer keeps the log records; none keeps nothing.
    std::shared_ptr<LocalLogFile> localLog;
    // Tests: sees every record the core accepts for sending, endpoint or not (any thread).
    std::function<void(RecordKind kind, const QJsonObject &record)> tap;
};

class MonitoringCore {
public:
    MonitoringCore(Configuration configuration, CoreEnvironment environment);
    ~MonitoringCore();
    MonitoringCore(const MonitoringCore &) = delete;
    MonitoringCore &operator=(const MonitoringCore &) = delete;

    const Configuration &configuration() const { return configuration_; }
    const ApplicationContext &application() const { return environment_.application; }
    bool isRumEnabled() const { return configuration_.rumApplicationId.has_value(); }

    void setUserInfo(UserInfo user);
    UserInfo userInfo() const;
    // The "usr" object of records; empty when no user information was ever set.
    QJsonObject userJson() const;

    void setTrackingConsent(TrackingConsent consent);

    // Device time corrected by the server-date provider's offset, in UTC.
    QDateTime serverNow() const;
    // One draw against a rate in per cent.
    bool draw(double percent) const;
    QJsonObject networkInfo() const;

    // Keeps a log record in the local log, whether or not it is drawn to be sent (any thread).
    void keepLog(const QJsonObject &record);
    // Queue a record (any thread, never blocks on the network). Dropped without consent.
    void sendLog(QJsonObject record);
    void sendRum(QJsonObject record);

    // Main thread: sends everything queued now (tests; the app before it quits).
    QCoro::Task<void> flush();

    // How many client loggers were built on this core (tests of the first-record race).
    int builtLoggerCount() const { return builtLoggers_.load(); }
    void noteLoggerBuilt() { ++builtLoggers_; }
    // Log records dropped because the queue was full while the endpoint was down.
    std::size_t droppedLogCount() const;

private:
    Configuration configuration_;
    CoreEnvironment environment_;
    std::unique_ptr<TelemetryUploader> logs_;
    std::unique_ptr<TelemetryUploader> rum_;
    mutable std::mutex mutex_;
    UserInfo user_;
    bool userSet_ = false;
    // Shared with the server-date provider, which may answer late.
    std::shared_ptr<std::atomic<qint64>> offsetMs_ = std::make_shared<std::atomic<qint64>>(0);
    std::atomic<bool> consent_{true};
    std::atomic<int> builtLoggers_{0};
};

} // namespace Platform::Monitoring
