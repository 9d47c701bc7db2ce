/*
 * Adapts the category-logger interface to the monitoring client. Each level method passes its own
 * LogLevel to log(), which fetches the client logger through monitoringLogger() and hands the
 * record on. That getter builds the logger under a once flag, so a category that never logs builds
 * none.
 */
#include "Logging/MonitoringLogger.h"

namespace Logging {

using Platform::Monitoring::ClientLogger;
using Platform::Monitoring::LogLevel;

MonitoringLogger::MonitoringLogger(QString category,
                                   std::shared_ptr<Platform::Monitoring::MonitoringCore> core,
                                   std::optional<QString> buildNumber)
    : category_(std::move(category))
    , core_(std::move(core))
    , buildNumber_(std::move(buildNumber)) {}

std::shared_ptr<ClientLogger> MonitoringLogger::monitoringLogger() {
    // Callers that arrive during the build wait for it, and the finished write is visible to them,
    // so the return below needs no lock. Should the build throw, the flag stays unset and the next
    // call tries again.
    std::call_once(once_, [this] {
        ClientLogger::Builder builder;
        builder.sendNetworkInfo = true;
        // Category "auth" gives the name "ios-auth".
        builder.name = QStringLiteral("ios-") + category_;
        builder.threshold = LogLevel::notice;
        builder.consoleOutput = false;
        auto logger = builder.build(core_);
        if (buildNumber_)
            logger->addAttribute(QStringLiteral("build"), *buildNumber_);
        monitoringLogger_ = std::move(logger);
    });
    return monitoringLogger_;
}

void MonitoringLogger::log(LogLevel level, const QString &message, const LogError &error,
                           const Attributes &attributes) {
    monitoringLogger()->log(level, message, error.info(), attributes);
}

void MonitoringLogger::debug(const QString &m, const LogError &e, const Attributes &a) {
    log(LogLevel::debug, m, e, a);
}
void MonitoringLogger::info(const QString &m, const LogError &e, const Attributes &a) {
    log(LogLevel::info, m, e, a);
}
void MonitoringLogger::notice(const QString &m, const LogError &e, const Attributes &a) {
    log(LogLevel::notice, m, e, a);
}
void MonitoringLogger::warn(const QString &m, const LogError &e, const Attributes &a) {
    log(LogLevel::warn, m, e, a);
}
void MonitoringLogger::error(const QString &m, const LogError &e, const Attributes &a) {
    log(LogLevel::error, m, e, a);
}
void MonitoringLogger::critical(const QString &m, const LogError &e, const Attributes &a) {
    log(LogLevel::critical, m, e, a);
}

} // namespace Logging
