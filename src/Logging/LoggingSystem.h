#pragma once
// The instance behind the Log statics: the configured flag, the monitoring client it sets up, the
// build number and the real-user monitor. The app uses the process-wide one (shared()); tests build
// their own with injected endpoints, clock and random source, and make Logs from it.
#include "Logging/Log.h"
#include "Platform/Async/Clock.h"
#include "Platform/Config/DeploymentConfig.h"
#include "Platform/Launch/BundleInfo.h"
#include "Platform/Monitoring/MonitoringCore.h"
#include "Platform/Monitoring/RumMonitor.h"

#include <QUrl>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

namespace Logging {

class LoggingSystem {
public:
    struct Options {
        // Empty endpoints send nothing.
        QUrl logsEndpoint;
        QUrl rumEndpoint;
        QString clientToken;
        QString rumApplicationId;
        QString firstPartyDomain;
        std::optional<QString> buildNumber = Platform::bundleBuildNumber(); // the "build" attribute
        std::shared_ptr<Platform::Clock> clock;                             // default: SystemClock
        Platform::Monitoring::RandomSource random;                          // default: system random numbers
        std::chrono::milliseconds uploadInterval{5000};
        // The file where this computer keeps the log records (see Platform::Monitoring::LocalLogFile);
        // empty keeps none. Its folder must exist.
        QString localLogPath;
        // How records report network information (default: Qt's reachability).
        std::function<QJsonObject()> networkInfo;
        // Tests: sees every record handed to the queues (see Platform::Monitoring::CoreEnvironment).
        std::function<void(Platform::Monitoring::RecordKind, const QJsonObject &)> tap;

        static Options fromDeployment(const Platform::DeploymentConfig &config);
    };

    LoggingSystem();
    explicit LoggingSystem(Options options);
    ~LoggingSystem();
    LoggingSystem(const LoggingSystem &) = delete;
    LoggingSystem &operator=(const LoggingSystem &) = delete;

    // Main thread. Stops the process with "Attempting to configure logging twice." when already set up.
    void setupLogging(bool enableHeavyTrafficLogSampling);
    bool isConfigured() const { return configured_.load(std::memory_order_acquire); }
    // Stops the process with "Must configure logging before attempting to log." when not set up.
    Log makeLog(const QString &category) const;

    void setUserInfo(const std::optional<QString> &id, const QJsonObject &extraInfo);
    void setFeatureFlagEvaluated(const QString &flagName, bool flagValue);

    // The monitoring client (null before set-up) and this system's real-user monitor (no-op before
    // set-up and with heavy-traffic sampling).
    std::shared_ptr<Platform::Monitoring::MonitoringCore> core() const;
    std::shared_ptr<Platform::Monitoring::RumMonitor> rum() const;
    const std::optional<QString> &buildNumber() const { return options_.buildNumber; }

    // Main thread: sends every queued record now.
    QCoro::Task<void> flush();

    // The process-wide system behind the Log statics. Sends nothing unless configureShared() gave it
    // endpoints. Its set-up also installs its monitor as the client's global one.
    static LoggingSystem &shared();
    // Main thread, before Log::setupLogging: the app gives the process-wide system its deployment.
    // Ignored (with a warning on stderr) once it is set up.
    static void configureShared(Options options);

private:
    Options options_;
    bool installsGlobalRum_ = false;
    std::atomic<bool> configured_{false};
    mutable std::mutex mutex_;
    std::shared_ptr<Platform::Monitoring::MonitoringCore> core_;
    std::shared_ptr<Platform::Monitoring::RumMonitor> rum_;
    std::optional<Platform::Monitoring::UserInfo> pendingUser_;
};

} // namespace Logging
