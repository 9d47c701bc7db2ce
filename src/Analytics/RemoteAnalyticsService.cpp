/*
 * Passes the facade's calls to the analytics client, with shouldTrack_, fixed at construction, as
 * the gate for events. On a launch outside the sample, setup leaves the client uninitialised and
 * track returns early, while both id setters still go through. The properties become JSON here,
 * just before they are handed over.
 */
#include "Analytics/RemoteAnalyticsService.h"

#include "Platform/AnalyticsClient/AnalyticsClient.h"

#include <QCoreApplication>

using namespace std::chrono_literals;

namespace Analytics {

namespace {

// The application's display name, or null when it has none; read once per process.
QJsonValue appName() {
    // Initialised on the first call, so the application name must be set before setup runs; a
    // later change is not picked up.
    static const QJsonValue name = [] {
        const QString text = QCoreApplication::applicationName();
        return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
    }();
    return name;
}

} // namespace

std::shared_ptr<RemoteAnalyticsService> RemoteAnalyticsService::make(const Configuration &configuration,
                                                                     double draw) {
    auto clock = configuration.clock ? configuration.clock : std::make_shared<Platform::SystemClock>();
    return std::make_shared<RemoteAnalyticsService>(
        std::make_shared<Platform::AnalyticsClient>(configuration.endpoint, std::move(clock)),
        configuration.projectToken, draw);
}

// The comparison is strict: a draw of 0.024 reports, and a draw of exactly 0.025 does not.
RemoteAnalyticsService::RemoteAnalyticsService(std::shared_ptr<Platform::AnalyticsClient> client,
                                               QString projectToken, double draw)
    : client_(std::move(client))
    , projectToken_(std::move(projectToken))
    , shouldTrack_(draw < sampleRate) {}

void RemoteAnalyticsService::setup() {
    if (!shouldTrack_)
        return;
    client_->initialize({projectToken_, 60s});
    client_->registerSuperProperties({{"Platform", "Mobile"}, {"App Name", appName()}});
}

void RemoteAnalyticsService::setUserInfo(const std::optional<QString> &id) {
    client_->setUserId(id);
}

void RemoteAnalyticsService::setDeviceId(const QString &id) {
    client_->setAnonymousId(id);
}

void RemoteAnalyticsService::track(const QString &event,
                                   const std::optional<AnalyticsProperties> &properties) {
    if (!shouldTrack_)
        return;
    // Absent properties go as an empty object, so the client gets an object either way.
    client_->track(event, properties ? toClientProperties(*properties) : QJsonObject());
}

} // namespace Analytics
