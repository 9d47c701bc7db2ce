#pragma once
// A logger of the monitoring client: a name, a reporting threshold, whether records carry network
// information, and attributes added to every record. Records below the threshold are dropped before
// anything else; the rest go to the core's local log, and are sampled at the configuration's logs
// rate and queued for the logs intake. Any thread.
#include "Platform/Monitoring/MonitoringCore.h"

#include <QJsonObject>

#include <memory>
#include <mutex>
#include <optional>

namespace Platform::Monitoring {

class ClientLogger {
public:
    // The SDK's logger builder.
    struct Builder {
        QString name;
        bool sendNetworkInfo = false;
        LogLevel threshold = LogLevel::debug;
        // Console output is not implemented: the facade turns it off.
        bool consoleOutput = false;

        std::shared_ptr<ClientLogger> build(std::shared_ptr<MonitoringCore> core) const;
    };

    const QString &name() const { return name_; }
    LogLevel threshold() const { return threshold_; }
    bool sendsNetworkInfo() const { return sendNetworkInfo_; }

    void addAttribute(const QString &key, const QJsonValue &value);
    QJsonObject attributes() const;

    // Record attributes win over the logger's attributes of the same key.
    void log(LogLevel level, const QString &message, const std::optional<ErrorInfo> &error = std::nullopt,
             const QJsonObject &attributes = {}) const;

private:
    ClientLogger(std::shared_ptr<MonitoringCore> core, const Builder &builder);

    std::shared_ptr<MonitoringCore> core_;
    QString name_;
    LogLevel threshold_;
    bool sendNetworkInfo_;
    mutable std::mutex mutex_;
    QJsonObject attributes_;
};

} // namespace Platform::Monitoring
