#include "Platform/AnalyticsClient/AnalyticsClient.h"

#include "Platform/Async/MainThread.h"
#include "Platform/Telemetry/TelemetryUploader.h"

#include <QUuid>

namespace Platform {

AnalyticsClient::AnalyticsClient(QUrl endpoint, std::shared_ptr<Clock> clock)
    : endpoint_(std::move(endpoint))
    , clock_(std::move(clock)) {
    assertMainThread("AnalyticsClient");
}

AnalyticsClient::~AnalyticsClient() = default;

void AnalyticsClient::initialize(Configuration configuration) {
    assertMainThread("AnalyticsClient::initialize");
    std::lock_guard lock(mutex_);
    if (uploader_)
        return;
    projectToken_ = std::move(configuration.projectToken);
    uploader_ = std::make_unique<TelemetryUploader>(
        TelemetryUploader::Options{endpoint_, 1000, 50, configuration.flushInterval}, clock_);
}

bool AnalyticsClient::isInitialized() const {
    std::lock_guard lock(mutex_);
    return uploader_ != nullptr;
}

void AnalyticsClient::registerSuperProperties(const QJsonObject &properties) {
    std::lock_guard lock(mutex_);
    for (auto it = properties.begin(); it != properties.end(); ++it)
        superProperties_.insert(it.key(), it.value());
}

void AnalyticsClient::track(const QString &event, const QJsonObject &properties) {
    // Taken outside the lock; the system clock may be read from any thread.
    const QString time = clock_->now().toUTC().toString(Qt::ISODateWithMs);
    // Lets the intake drop a batch that a retry delivers twice.
    const QString insertId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::lock_guard lock(mutex_);
    if (!uploader_)
        return;
    QJsonObject merged = superProperties_;
    for (auto it = properties.begin(); it != properties.end(); ++it)
        merged.insert(it.key(), it.value());
    QJsonObject record{{"event", event},
                       {"time", time},
                       {"insertId", insertId},
                       {"projectToken", projectToken_},
                       {"properties", merged}};
    if (userId_)
        record.insert("userId", *userId_);
    if (anonymousId_)
        record.insert("anonymousId", *anonymousId_);
    uploader_->enqueue(std::move(record));
}

void AnalyticsClient::setUserId(std::optional<QString> id) {
    std::lock_guard lock(mutex_);
    userId_ = std::move(id);
}

void AnalyticsClient::setAnonymousId(QString id) {
    std::lock_guard lock(mutex_);
    anonymousId_ = std::move(id);
}

std::optional<QString> AnalyticsClient::userId() const {
    std::lock_guard lock(mutex_);
    return userId_;
}

std::optional<QString> AnalyticsClient::anonymousId() const {
    std::lock_guard lock(mutex_);
    return anonymousId_;
}

QCoro::Task<void> AnalyticsClient::flush() {
    assertMainThread("AnalyticsClient::flush");
    // Only initialize() sets the uploader, on this thread, and nothing resets it.
    if (!uploader_)
        co_return;
    // Nothing touches this client after the await: the uploader's flush keeps its own state alive,
    // so the client may go while a batch is on the wire.
    co_await uploader_->flush();
}

} // namespace Platform
