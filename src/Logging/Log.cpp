/*
 * Forwards log calls to one of two places. The level methods go to the logger this object holds,
 * while set-up, user information and flag evaluations go to the process-wide system. Constructing
 * from a category asks that system for a logger, so set-up has to come first.
 */
#include "Logging/Log.h"

#include "Logging/LoggingSystem.h"

namespace Logging {

Log::Log(const QString &category)
    : Log(LoggingSystem::shared().makeLog(category)) {}

// The level methods call through this pointer without a check, so it must not be null.
Log::Log(std::shared_ptr<LoggerProtocol> logger)
    : logger(std::move(logger)) {}

// Never destroyed, like the system behind them: static destructors may still log.
const Log &Log::main() {
    // Built on the first call, not at program start, which lets set-up run before it; the language
    // makes this first construction thread-safe.
    static const Log *instance = new Log(QStringLiteral("main"));
    return *instance;
}

const Log &Log::appState() {
    static const Log *instance = new Log(QStringLiteral("appstate"));
    return *instance;
}

void Log::setupLogging(bool enableHeavyTrafficLogSampling) {
    LoggingSystem::shared().setupLogging(enableHeavyTrafficLogSampling);
}

void Log::setUserInfo(const std::optional<QString> &id, const QJsonObject &extraInfo) {
    LoggingSystem::shared().setUserInfo(id, extraInfo);
}

void Log::setFeatureFlagEvaluated(const QString &flagName, bool flagValue) {
    LoggingSystem::shared().setFeatureFlagEvaluated(flagName, flagValue);
}

void Log::debug(const QString &m, const LogError &e, const Attributes &a) const {
    logger->debug(m, e, a);
}
void Log::info(const QString &m, const LogError &e, const Attributes &a) const {
    logger->info(m, e, a);
}
void Log::notice(const QString &m, const LogError &e, const Attributes &a) const {
    logger->notice(m, e, a);
}
void Log::warn(const QString &m, const LogError &e, const Attributes &a) const {
    logger->warn(m, e, a);
}
void Log::error(const QString &m, const LogError &e, const Attributes &a) const {
    logger->error(m, e, a);
}
void Log::critical(const QString &m, const LogError &e, const Attributes &a) const {
    logger->critical(m, e, a);
}

} // namespace Logging
