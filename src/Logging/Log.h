#pragma once
// Log: the one logging interface of the client.
//
// Contract for every module:
//   - A category logger is a Log made once for a category name and kept in a function-local
//     static of its module (never a namespace-scope static: those are built before main(), before
//     the logging set-up, and would stop the process):
//
//         namespace {
//         const Logging::Log &log() {
//             static const Logging::Log instance(QStringLiteral("auth"));
//             return instance;
//         }
//         } // namespace
//         ...
//         log().error("Failed to read the device id.", e, {{"attempt", 2}});
//
//     Log::main() ("main") and Log::appState() ("appstate") are the facade's own.
//   - Six levels: debug, info, notice, warn, error, critical. Each takes a message, an optional
//     error (an exception, an exception_ptr or nothing) and optional attributes (a QJsonObject).
//     Nothing returns or throws. Only notice and above reach the monitoring service, under the
//     logger name "ios-" + category, with the attribute "build". Nothing is printed.
//   - Any thread. Never pass secrets (tokens, authorization headers, codes) in a message, an error
//     or an attribute: callers are responsible for what they pass.
//   - Making a Log before Log::setupLogging() stops the process with "Must configure logging before
//     attempting to log."; a second set-up with "Attempting to configure logging twice.". Every test
//     program is set up once by the shared test main (tests/Support).
//
// The statics work on the process-wide LoggingSystem (LoggingSystem::shared()); tests of this
// module build their own LoggingSystem and make Logs from it.
#include "Logging/LoggerProtocol.h"

#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

namespace Logging {

class Log {
public:
    // A Log whose logger is a new MonitoringLogger for category, on the process-wide system.
    // Stops the process when logging is not set up.
    explicit Log(const QString &category);
    // A Log over any logger (a PrintLogger, a test double, or one made by LoggingSystem::makeLog).
    explicit Log(std::shared_ptr<LoggerProtocol> logger);

    static const Log &main();
    static const Log &appState();

    // Main thread, once, before any category logger is made.
    static void setupLogging(bool enableHeavyTrafficLogSampling);
    // Replaces the user information of every later record (no name, no e-mail address).
    static void setUserInfo(const std::optional<QString> &id, const QJsonObject &extraInfo = {});
    // Records a feature-flag evaluation on the real-user monitor; nothing without one.
    static void setFeatureFlagEvaluated(const QString &flagName, bool flagValue);

    void debug(const QString &message, const LogError &error = {}, const Attributes &attributes = {}) const;
    void info(const QString &message, const LogError &error = {}, const Attributes &attributes = {}) const;
    void notice(const QString &message, const LogError &error = {}, const Attributes &attributes = {}) const;
    void warn(const QString &message, const LogError &error = {}, const Attributes &attributes = {}) const;
    void error(const QString &message, const LogError &error = {}, const Attributes &attributes = {}) const;
    void critical(const QString &message, const LogError &error = {},
                  const Attributes &attributes = {}) const;

    // Copies share the same logger object.
    std::shared_ptr<LoggerProtocol> logger;
};

} // namespace Logging
