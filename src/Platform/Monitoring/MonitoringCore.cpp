/*
 * Keeps what the loggers share: the user, the consent, the offset to server time and two upload
 * queues, one for logs and one for real-user monitoring. The constructor fills in a missing clock,
 * random source and network reader, so the methods call them unchecked. Records for upload enter
 * through sendLog() and sendRum(), which check consent, show the record to the tap if one is set,
 * and queue it. keepLog() is a separate path to the local file.
 */
#include "Platform/Monitoring/MonitoringCore.h"

#include "Platform/Monitoring/LocalLogFile.h"
#include "Platform/Telemetry/TelemetryUploader.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QNetworkInformation>
#include <QRandomGenerator>

namespace Platform::Monitoring {

QString levelName(LogLevel level) {
    switch (level) {
    case LogLevel::debug:
        return QStringLiteral("debug");
    case LogLevel::info:
        return QStringLiteral("info");
    case LogLevel::notice:
        return QStringLiteral("notice");
    case LogLevel::warn:
        return QStringLiteral("warn");
    case LogLevel::error:
        return QStringLiteral("error");
    case LogLevel::critical:
        return QStringLiteral("critical");
    }
    // Reached by a value that no case names, such as an integer cast to LogLevel.
    return QStringLiteral("unknown");
}

RandomSource systemRandomSource() {
    // generateDouble() gives values from 0 up to but not including 1, the range draw() scales to
    // per cent. The global generator may be used from several threads.
    return [] { return QRandomGenerator::global()->generateDouble(); };
}

Configuration Configuration::logsOnly(QString clientToken, QString environment) {
    Configuration c;
    c.clientToken = std::move(clientToken);
    c.environment = std::move(environment);
    return c;
}

Configuration Configuration::withRum(QString rumApplicationId, QString clientToken, QString environment) {
    Configuration c = logsOnly(std::move(clientToken), std::move(environment));
    c.rumApplicationId = std::move(rumApplicationId);
    return c;
}

ApplicationContext ApplicationContext::current() {
    return {QCoreApplication::applicationName(), QCoreApplication::applicationVersion(),
            QCoreApplication::applicationPid()};
}

namespace {

QJsonObject defaultNetworkInfo() {
    // Reading the loaded backend is safe from any thread; loading one is the app's business.
    const auto *info = QNetworkInformation::instance();
    // Stays "unknown" both when no backend is loaded and when the backend cannot tell.
    QString reachability = QStringLiteral("unknown");
    if (info) {
        switch (info->reachability()) {
        case QNetworkInformation::Reachability::Online:
            reachability = QStringLiteral("online");
            break;
        case QNetworkInformation::Reachability::Site:
            reachability = QStringLiteral("site");
            break;
        case QNetworkInformation::Reachability::Local:
            reachability = QStringLiteral("local");
            break;
        case QNetworkInformation::Reachability::Disconnected:
            reachability = QStringLiteral("offline");
            break;
        case QNetworkInformation::Reachability::Unknown:
            break;
        }
    }
    return {{QStringLiteral("reachability"), reachability}};
}

} // namespace

MonitoringCore::MonitoringCore(Configuration configuration, CoreEnvironment environment)
    : configuration_(std::move(configuration))
    , environment_(std::move(environment)) {
    if (!environment_.clock)
        environment_.clock = std::make_shared<SystemClock>();
    if (!environment_.random)
        environment_.random = systemRandomSource();
    // Both must be unset: a context with just a name or just a process id is kept as given, with
    // nothing filled in.
    if (environment_.application.applicationName.isEmpty() && environment_.application.processId == 0)
        environment_.application = ApplicationContext::current();
    if (!environment_.networkInfo)
        environment_.networkInfo = defaultNetworkInfo;
    // Any value other than granted counts as no consent.
    consent_ = environment_.consent == TrackingConsent::granted;
    logs_ = std::make_unique<TelemetryUploader>(
        TelemetryUploader::Options{environment_.logsEndpoint, 1000, 100, environment_.uploadInterval},
        environment_.clock);
    // Without real-user monitoring nothing goes to its intake.
    rum_ = std::make_unique<TelemetryUploader>(
        TelemetryUploader::Options{isRumEnabled() ? environment_.rumEndpoint : QUrl(), 1000, 100,
                                   environment_.uploadInterval},
        environment_.clock);
    if (configuration_.serverDateProvider) {
        // The answer may come on another thread and after this core is gone. The callback
        // therefore holds the offset weakly: a late answer finds nothing to lock and is ignored,
        // and a successful lock() keeps the atomic alive through the store.
        configuration_.serverDateProvider->synchronize(
            [weak = std::weak_ptr<std::atomic<qint64>>(offsetMs_)](std::chrono::milliseconds offset) {
                if (auto target = weak.lock())
                    target->store(offset.count());
            });
    }
}

MonitoringCore::~MonitoringCore() = default;

void MonitoringCore::setUserInfo(UserInfo user) {
    std::lock_guard lock(mutex_);
    user_ = std::move(user);
    userSet_ = true;
}

UserInfo MonitoringCore::userInfo() const {
    std::lock_guard lock(mutex_);
    return user_;
}

QJsonObject MonitoringCore::userJson() const {
    std::lock_guard lock(mutex_);
    // Before the first setUserInfo() the result is empty. Afterwards it holds at least extra_info,
    // even for a user without id, name or email.
    if (!userSet_)
        return {};
    QJsonObject usr;
    if (user_.id)
        usr.insert(QStringLiteral("id"), *user_.id);
    if (user_.name)
        usr.insert(QStringLiteral("name"), *user_.name);
    if (user_.email)
        usr.insert(QStringLiteral("email"), *user_.email);
    usr.insert(QStringLiteral("extra_info"), user_.extraInfo);
    return usr;
}

void MonitoringCore::setTrackingConsent(TrackingConsent consent) {
    consent_ = consent == TrackingConsent::granted;
}

QDateTime MonitoringCore::serverNow() const {
    // The offset is server minus device time: a device clock at 12:00:00.000 with an offset of
    // -1500 gives 11:59:58.500.
    return environment_.clock->now().toUTC().addMSecs(offsetMs_->load());
}

bool MonitoringCore::draw(double percent) const {
    // The ends are settled without a random number. In between, at 25 per cent a random value of
    // 0.24 becomes 24 and passes, while 0.25 becomes 25 and does not.
    if (percent >= 100)
        return true;
    if (percent <= 0)
        return false;
    return environment_.random() * 100.0 < percent;
}

QJsonObject MonitoringCore::networkInfo() const {
    return environment_.networkInfo();
}

void MonitoringCore::keepLog(const QJsonObject &record) {
    // Consent is not asked here, so the local log also keeps records that sendLog() drops.
    if (environment_.localLog)
        environment_.localLog->append(record);
}

void MonitoringCore::sendLog(QJsonObject record) {
    // Without consent the record is dropped, not held back for later, and the tap does not see it
    // either.
    if (!consent_)
        return;
    // The tap has to run before the queue, since the move below gives the record away.
    if (environment_.tap)
        environment_.tap(RecordKind::log, record);
    logs_->enqueue(std::move(record));
}

void MonitoringCore::sendRum(QJsonObject record) {
    if (!consent_ || !isRumEnabled())
        return;
    if (environment_.tap)
        environment_.tap(RecordKind::rum, record);
    rum_->enqueue(std::move(record));
}

QCoro::Task<void> MonitoringCore::flush() {
    co_await logs_->flush();
    // Starts once the log queue's flush has finished. rum_ exists even when real-user monitoring
    // is off, so no null check is needed.
    co_await rum_->flush();
}

std::size_t MonitoringCore::droppedLogCount() const {
    return logs_->droppedCount();
}

} // namespace Platform::Monitoring
