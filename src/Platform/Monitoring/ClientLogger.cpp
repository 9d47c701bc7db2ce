/*
 * Turns a log call into one JSON record and passes it to the monitoring core. A builder makes the
 * logger and tells the core so; after that only the attributes change, and a mutex guards them.
 * Date, user and network state are read from the core for each record, which then goes to the
 * local log and, if the sampling draw picks it, on to sendLog().
 */
#include "Platform/Monitoring/ClientLogger.h"

namespace Platform::Monitoring {

std::shared_ptr<ClientLogger> ClientLogger::Builder::build(std::shared_ptr<MonitoringCore> core) const {
    core->noteLoggerBuilt();
    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<ClientLogger>(new ClientLogger(std::move(core), *this));
}

ClientLogger::ClientLogger(std::shared_ptr<MonitoringCore> core, const Builder &builder)
    : core_(std::move(core))
    , name_(builder.name)
    , threshold_(builder.threshold)
    , sendNetworkInfo_(builder.sendNetworkInfo) {}

void ClientLogger::addAttribute(const QString &key, const QJsonValue &value) {
    std::lock_guard lock(mutex_);
    attributes_.insert(key, value);
}

QJsonObject ClientLogger::attributes() const {
    std::lock_guard lock(mutex_);
    return attributes_;
}

void ClientLogger::log(LogLevel level, const QString &message, const std::optional<ErrorInfo> &error,
                       const QJsonObject &attributes) const {
    // The enumerators' numeric values decide here, so LogLevel has to keep rising with severity.
    if (int(level) < int(threshold_))
        return;
    // A copy made under the lock, so the merge and the calls into the core run without holding
    // mutex_.
    QJsonObject all = this->attributes();
    for (auto it = attributes.begin(); it != attributes.end(); ++it)
        all.insert(it.key(), it.value());

    QJsonObject record{
        {QStringLiteral("date"), core_->serverNow().toString(Qt::ISODateWithMs)},
        {QStringLiteral("status"), levelName(level)},
        {QStringLiteral("message"), message},
        {QStringLiteral("logger"), QJsonObject{{QStringLiteral("name"), name_}}},
        {QStringLiteral("service"), core_->configuration().serviceName},
        {QStringLiteral("env"), core_->configuration().environment},
        {QStringLiteral("version"), core_->application().version},
        {QStringLiteral("attributes"), all},
    };
    // Empty until setUserInfo() has been called; records logged before that carry no usr key.
    const QJsonObject usr = core_->userJson();
    if (!usr.isEmpty())
        record.insert(QStringLiteral("usr"), usr);
    if (sendNetworkInfo_)
        record.insert(QStringLiteral("network"), core_->networkInfo());
    if (error)
        record.insert(QStringLiteral("error"), QJsonObject{{QStringLiteral("kind"), error->kind},
                                                           {QStringLiteral("message"), error->message}});
    // This computer keeps every record; the service gets those drawn.
    core_->keepLog(record);
    if (!core_->draw(core_->configuration().logsSampleRate))
        return;
    core_->sendLog(std::move(record));
}

} // namespace Platform::Monitoring
