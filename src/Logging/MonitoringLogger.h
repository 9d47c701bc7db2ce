#pragma once
// The facade's category logger: forwards every level, with its message, error and attributes
// unchanged, to a monitoring-client logger that it builds at its first record ("ios-" + category,
// network information on, threshold notice, no console output, attribute "build" when the build
// number is known) and keeps for its whole life. Any thread; two threads logging the first record
// at once build one client logger.
#include "Logging/LoggerProtocol.h"
#include "Platform/Monitoring/ClientLogger.h"

#include <memory>
#include <mutex>
#include <optional>

namespace Logging {

class MonitoringLogger final : public LoggerProtocol {
public:
    MonitoringLogger(QString category, std::shared_ptr<Platform::Monitoring::MonitoringCore> core,
                     std::optional<QString> buildNumber);

    const QString &category() const { return category_; }
    // The client logger, built on first call.
    std::shared_ptr<Platform::Monitoring::ClientLogger> monitoringLogger();

    void debug(const QString &message, const LogError &error = {},
               const Attributes &attributes = {}) override;
    void info(const QString &message, const LogError &error = {}, const Attributes &attributes = {}) override;
    void notice(const QString &message, const LogError &error = {},
                const Attributes &attributes = {}) override;
    void warn(const QString &message, const LogError &error = {}, const Attributes &attributes = {}) override;
    void error(const QString &message, const LogError &error = {},
               const Attributes &attributes = {}) override;
    void critical(const QString &message, const LogError &error = {},
                  const Attributes &attributes = {}) override;

private:
    void log(Platform::Monitoring::LogLevel level, const QString &message, const LogError &error,
             const Attributes &attributes);

    QString category_;
    std::shared_ptr<Platform::Monitoring::MonitoringCore> core_;
    std::optional<QString> buildNumber_;
    std::once_flag once_;
    std::shared_ptr<Platform::Monitoring::ClientLogger> monitoringLogger_;
};

} // namespace Logging
