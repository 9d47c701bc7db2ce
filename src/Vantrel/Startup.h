#pragma once
// The start of the process, before anything is shown: the process-wide facades (logging, crash
// reporting, analytics, appearance) are set up in a fixed order from the two start-up switches the
// device cached at its last account check, then the core records who this installation is. The
// facades are reached through StartupFacades, so that the order is tested with a recorder; the app
// passes ProcessFacades. Main thread, once per process: a second logging or analytics set-up stops
// the process.
#include "Platform/Config/DeploymentConfig.h"

#include <QJsonObject>
#include <QString>

#include <cstdio>
#include <optional>

namespace Vantrel {

class AppSession;

// The text printed to standard output at every start, before anything else happens.
extern const char startupBanner[];

// Where the app keeps its log records on this computer: "Logs/vantrel.log" in the app data folder.
// The error texts the user sees are short; the causes behind them are here.
QString appLogFilePath();

class StartupFacades {
public:
    virtual ~StartupFacades() = default;
    // Gives the facades the deployment they report to; before any of them is set up.
    virtual void configure() = 0;
    // The switch as the device cached it; nothing when the cache holds none.
    virtual std::optional<bool> cachedRemoteFlag(const QString &name) = 0;
    virtual void setupLogging(bool enableHeavyTrafficLogSampling) = 0;
    virtual void setupCrashReporting() = 0;
    virtual void setupAnalytics(bool enabled) = 0;
    virtual void configureAppearance() = 0;
    // Log::main() at level debug.
    virtual void logDebug(const QString &message) = 0;
    virtual void setMonitoringUserInfo(const QJsonObject &extraInfo) = 0;
    virtual void setCrashReportingUserInfo(const QJsonObject &extraInfo) = 0;
    virtual void setAnalyticsUserInfo(const std::optional<QString> &id) = 0;
    virtual void setAnalyticsDeviceId(const QString &deviceId) = 0;
};

// The facades of the process: Log, CrashReporting and Analytics with the deployment's endpoints,
// the remote-flag cache of the device, and the Qt Quick style of the app.
class ProcessFacades final : public StartupFacades {
public:
    explicit ProcessFacades(Platform::DeploymentConfig deployment);

    // Also loads Qt's network-information back end, which the log records report, and makes the
    // folder of the local log.
    void configure() override;
    std::optional<bool> cachedRemoteFlag(const QString &name) override;
    void setupLogging(bool enableHeavyTrafficLogSampling) override;
    void setupCrashReporting() override;
    void setupAnalytics(bool enabled) override;
    void configureAppearance() override;
    void logDebug(const QString &message) override;
    void setMonitoringUserInfo(const QJsonObject &extraInfo) override;
    void setCrashReportingUserInfo(const QJsonObject &extraInfo) override;
    void setAnalyticsUserInfo(const std::optional<QString> &id) override;
    void setAnalyticsDeviceId(const QString &deviceId) override;

private:
    Platform::DeploymentConfig deployment_;
};

// The banner, the two cached switches ("enableHeavyTrafficLogSampling", "analyticsKillswitch"; a
// switch the cache does not hold is off), then logging, crash reporting, analytics (off only with
// the kill switch on) and the appearance, in that order.
void setUpFacades(StartupFacades &facades, std::FILE *out = stdout);

// The core's set-up: asks the main screen to start with a new conversation and gives the device id
// to logging, crash reporting and analytics (no user yet).
void setUpCore(StartupFacades &facades, AppSession &session, const QString &deviceId);

} // namespace Vantrel
