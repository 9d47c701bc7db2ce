/*
 * Builds the session, feature-flag and resource records of one monitored session and hands them to
 * the core's queue. The constructor fixes the session id and the sampling decision; later reports
 * return at once when that decision was no. The records share the fields from recordBase(), and a
 * map of last seen flag values, guarded by the mutex, holds back repeats. The process-wide monitor
 * sits in a slot behind a separate mutex.
 */
#include "Platform/Monitoring/RumMonitor.h"

#include <QUuid>

namespace Platform::Monitoring {

// sampled_ is worked out from the member core_, as the parameter has been moved from, so core_
// must stay declared before it. With real-user monitoring off, the && skips the draw and the
// session stays unsampled.
RealUserMonitor::RealUserMonitor(std::shared_ptr<MonitoringCore> core)
    : core_(std::move(core))
    , sessionId_(QUuid::createUuid().toString(QUuid::WithoutBraces))
    , sampled_(core_->isRumEnabled() && core_->draw(core_->configuration().sessionSampleRate)) {
    if (!sampled_)
        return;
    QJsonObject record = recordBase(QStringLiteral("session"));
    const auto &c = core_->configuration();
    record.insert(
        QStringLiteral("configuration"),
        QJsonObject{{QStringLiteral("session_sample_rate"), c.sessionSampleRate},
                    {QStringLiteral("track_views"), c.trackViews},
                    {QStringLiteral("track_actions"), c.trackActions},
                    {QStringLiteral("long_task_threshold_ms"),
                     c.longTaskThreshold ? QJsonValue(qint64(c.longTaskThreshold->count())) : QJsonValue()}});
    core_->sendRum(std::move(record));
}

// Reads the clock and the user information afresh for each record, so a user set midway through
// the session shows only in later records.
QJsonObject RealUserMonitor::recordBase(const QString &type) const {
    const auto &c = core_->configuration();
    QJsonObject record{
        {QStringLiteral("type"), type},
        {QStringLiteral("date"), core_->serverNow().toString(Qt::ISODateWithMs)},
        {QStringLiteral("application"),
         QJsonObject{{QStringLiteral("id"), c.rumApplicationId.value_or(QString())}}},
        {QStringLiteral("session"), QJsonObject{{QStringLiteral("id"), sessionId_}}},
        {QStringLiteral("service"), c.serviceName},
        {QStringLiteral("env"), c.environment},
        {QStringLiteral("version"), core_->application().version},
    };
    const QJsonObject usr = core_->userJson();
    if (!usr.isEmpty())
        record.insert(QStringLiteral("usr"), usr);
    return record;
}

void RealUserMonitor::addFeatureFlagEvaluation(const QString &name, const QJsonValue &value) {
    if (!sampled_)
        return;
    {
        // The flag manager reports every answer; only a new or changed value is worth a record.
        std::lock_guard lock(mutex_);
        // Lookup and insert share one lock, so of two threads reporting the same new value only
        // one goes on to send. Reports of true, true, false, true give three records, since only
        // the last value is remembered.
        const auto it = flags_.constFind(name);
        if (it != flags_.constEnd() && *it == value)
            return;
        flags_.insert(name, value);
    }
    QJsonObject record = recordBase(QStringLiteral("feature_flag"));
    record.insert(QStringLiteral("feature_flag"),
                  QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("value"), value}});
    core_->sendRum(std::move(record));
}

bool RealUserMonitor::isFirstParty(const QUrl &url) const {
    const QString host = url.host().toLower();
    for (const QString &firstParty : core_->configuration().firstPartyHosts) {
        const QString h = firstParty.toLower();
        // The added dot makes the match stop at a label: with b.c listed, a.b.c matches but ab.c
        // does not. An empty entry would otherwise match a URL without a host.
        if (!h.isEmpty() && (host == h || host.endsWith(QLatin1Char('.') + h)))
            return true;
    }
    return false;
}

void RealUserMonitor::addResource(const ResourceTiming &timing) {
    if (!sampled_)
        return;
    const QUrl url = timing.url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
    QJsonObject resource{
        {QStringLiteral("url"), url.toString()},
        {QStringLiteral("method"), timing.method},
        {QStringLiteral("status_code"), timing.statusCode},
        {QStringLiteral("start"), timing.start.toUTC().toString(Qt::ISODateWithMs)},
        {QStringLiteral("duration_ms"), qint64(timing.duration.count())},
        {QStringLiteral("first_party"), isFirstParty(timing.url)},
    };
    if (timing.error)
        resource.insert(QStringLiteral("error"),
                        QJsonObject{{QStringLiteral("kind"), timing.error->kind},
                                    {QStringLiteral("message"), timing.error->message}});
    QJsonObject record = recordBase(QStringLiteral("resource"));
    record.insert(QStringLiteral("resource"), resource);
    core_->sendRum(std::move(record));
}

namespace {
std::mutex globalMutex;
// Returns a reference into shared state, so callers hold globalMutex for as long as they use it.
std::shared_ptr<RumMonitor> &globalSlot() {
    // Never destroyed: the monitor and its queues are still in use while statics are torn down.
    static auto *slot = new std::shared_ptr<RumMonitor>(std::make_shared<NoOpRumMonitor>());
    return *slot;
}
} // namespace

std::shared_ptr<RumMonitor> globalRum() {
    std::lock_guard lock(globalMutex);
    return globalSlot();
}

void setGlobalRum(std::shared_ptr<RumMonitor> monitor) {
    std::lock_guard lock(globalMutex);
    // Null installs a no-op monitor, so globalRum() never returns null. A replaced monitor without
    // other owners is destroyed under the lock, so its destructor must not call globalRum().
    globalSlot() = monitor ? std::move(monitor) : std::make_shared<NoOpRumMonitor>();
}

} // namespace Platform::Monitoring
