#pragma once
// Our product-analytics client: named events with JSON properties, tagged with the project token, the
// user and device ids and the registered super properties, batched through the telemetry uploader to
// the deployment's analytics endpoint (README: Telemetry records). Until initialize() nothing is
// recorded; ids set before it are kept and used once it runs. Sending never blocks or fails a caller.
#include "Platform/Async/Clock.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

namespace Platform {

class TelemetryUploader;

class AnalyticsClient {
public:
    struct Configuration {
        // The project's public identifier at the analytics service.
        QString projectToken;
        std::chrono::milliseconds flushInterval{60000};
    };

    // Main thread. An empty endpoint sends nothing.
    AnalyticsClient(QUrl endpoint, std::shared_ptr<Clock> clock);
    ~AnalyticsClient();
    AnalyticsClient(const AnalyticsClient &) = delete;
    AnalyticsClient &operator=(const AnalyticsClient &) = delete;

    // Main thread. Starts recording and the periodic flush; a later call changes nothing.
    void initialize(Configuration configuration);
    bool isInitialized() const;

    // Any thread. Super properties go with every later event; an event's own property of the same
    // name wins.
    void registerSuperProperties(const QJsonObject &properties);
    // Any thread. Dropped before initialize().
    void track(const QString &event, const QJsonObject &properties);

    // Any thread. The signed-in user (nullopt forgets it) and the installation's id.
    void setUserId(std::optional<QString> id);
    void setAnonymousId(QString id);
    std::optional<QString> userId() const;
    std::optional<QString> anonymousId() const;

    // Main thread: sends what is queued now.
    QCoro::Task<void> flush();

private:
    const QUrl endpoint_;
    const std::shared_ptr<Clock> clock_;
    mutable std::mutex mutex_;
    QString projectToken_;
    QJsonObject superProperties_;
    std::optional<QString> userId_;
    std::optional<QString> anonymousId_;
    // Made by initialize(), on the main thread as the uploader needs.
    std::unique_ptr<TelemetryUploader> uploader_;
};

} // namespace Platform
