/*
 * Brings up the process-wide facades, then tells them which installation is running.
 * setUpFacades() prints the banner, hands over the deployment through configure(), reads the
 * cached switches and passes them on as arguments. setUpCore() comes after it, as its first
 * message goes to the log that setUpFacades() set up. ProcessFacades turns these steps into calls
 * on the real services and keeps the deployment, which both configure() and setupAnalytics() read.
 */
#include "Vantrel/Startup.h"

#include "Analytics/Analytics.h"
#include "Flagpole/RemoteFeatureFlagCache.h"
#include "Logging/Log.h"
#include "Logging/LoggingSystem.h"
#include "Platform/Storage/AppFiles.h"
#include "Styleguide/Appearance.h"
#include "TVKCrashReporting/CrashReporting.h"
#include "Vantrel/AppSession.h"

#include <QNetworkInformation>
#include <QQuickStyle>

namespace Vantrel {

// The extern declaration in the header gives this const array external linkage. The raw string
// keeps the backslashes of the drawing as typed, and its text starts and ends with a line break.
const char startupBanner[] = R"(
 __      __         _            _
 \ \    / /_ _ _ _ | |_ _ _ ___ | |
  \ \/\/ / _` | ' \|  _| '_/ -_)| |
   \_/\_/\__,_|_||_|\__|_| \___||_|

 Vantrel for the desktop, by Tarvik.

 Everything you type goes to the Vantrel service to be answered. Replies can be wrong: check what
 matters before you act on it. Your conversations are kept on this computer, readable by you only,
 and on the service while history is on. Send feedback from any reply with the thumbs.
)";

QString appLogFilePath() {
    return Platform::appDataDirectory() + QStringLiteral("/Logs/vantrel.log");
}

ProcessFacades::ProcessFacades(Platform::DeploymentConfig deployment)
    : deployment_(std::move(deployment)) {}

void ProcessFacades::configure() {
    auto logging = Logging::LoggingSystem::Options::fromDeployment(deployment_);
    const QString logFile = appLogFilePath();
    try {
        // section() from 0 to -2 drops the last path part, so ".../Logs/vantrel.log" gives
        // ".../Logs", the folder to make.
        Platform::ensurePrivateDirectory(logFile.section(u'/', 0, -2));
        // Set only once the folder exists: after a FileError the options keep the path they came
        // with, and the start goes on.
        logging.localLogPath = logFile;
    } catch (const Platform::FileError &) {
        // The app data folder cannot be used: the start has said so on standard error already.
    }
    Logging::LoggingSystem::configureShared(std::move(logging));
    TVKCrashReporting::CrashReportingService::configureShared(
        TVKCrashReporting::RemoteCrashReporter::options(deployment_));
    // Without a back end every log record would report its network as unknown.
    QNetworkInformation::loadDefaultBackend();
}

std::optional<bool> ProcessFacades::cachedRemoteFlag(const QString &name) {
    return Flagpole::RemoteFeatureFlagCache().flag(name);
}

void ProcessFacades::setupLogging(bool enableHeavyTrafficLogSampling) {
    Logging::Log::setupLogging(enableHeavyTrafficLogSampling);
}

void ProcessFacades::setupCrashReporting() {
    TVKCrashReporting::CrashReporting::setup();
}

void ProcessFacades::setupAnalytics(bool enabled) {
    Analytics::setup(enabled, Analytics::Configuration::fromDeployment(deployment_));
}

// Qt Quick Controls takes its style when its QML is first loaded, so this has to run before any
// QML that imports it.
void ProcessFacades::configureAppearance() {
    // The app draws its own controls; the platform's native style would fight them.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    Styleguide::configureAppearance();
}

void ProcessFacades::logDebug(const QString &message) {
    Logging::Log::main().debug(message);
}

void ProcessFacades::setMonitoringUserInfo(const QJsonObject &extraInfo) {
    Logging::Log::setUserInfo(std::nullopt, extraInfo);
}

void ProcessFacades::setCrashReportingUserInfo(const QJsonObject &extraInfo) {
    TVKCrashReporting::CrashReporting::setUserInfo(std::nullopt, extraInfo);
}

void ProcessFacades::setAnalyticsUserInfo(const std::optional<QString> &id) {
    Analytics::setUserInfo(id);
}

void ProcessFacades::setAnalyticsDeviceId(const QString &deviceId) {
    Analytics::setDeviceId(deviceId);
}

void setUpFacades(StartupFacades &facades, std::FILE *out) {
    std::fputs(startupBanner, out);
    std::fputs("\n", out);
    // Flushed because standard output may be buffered: the text is out before the set-up steps
    // run.
    std::fflush(out);
    facades.configure();
    const bool heavyTrafficLogSampling =
        facades.cachedRemoteFlag(QStringLiteral("enableHeavyTrafficLogSampling")).value_or(false);
    const bool analyticsKillswitch =
        facades.cachedRemoteFlag(QStringLiteral("analyticsKillswitch")).value_or(false);
    facades.setupLogging(heavyTrafficLogSampling);
    facades.setupCrashReporting();
    // The switch is inverted here: a cached true gives setupAnalytics(false), while a cached false
    // or no entry gives setupAnalytics(true).
    facades.setupAnalytics(!analyticsKillswitch);
    facades.configureAppearance();
}

void setUpCore(StartupFacades &facades, AppSession &session, const QString &deviceId) {
    facades.logDebug(QStringLiteral("Initializing the Vantrel core."));
    session.setShouldStartWithNewThread();
    const QJsonObject extraInfo{{QStringLiteral("device_id"), deviceId}};
    facades.setMonitoringUserInfo(extraInfo);
    facades.setCrashReportingUserInfo(extraInfo);
    facades.setAnalyticsUserInfo(std::nullopt);
    facades.setAnalyticsDeviceId(deviceId);
}

} // namespace Vantrel
