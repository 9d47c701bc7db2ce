#include "Analytics/Analytics.h"

#include "Analytics/AnalyticsFacade.h"
#include "Analytics/RemoteAnalyticsService.h"

#include <QRandomGenerator>

namespace Analytics {

namespace {

// Written by setup before the facade makes its back end, on the main thread; read only by that.
Configuration &sharedConfiguration() {
    static Configuration configuration;
    return configuration;
}

AnalyticsFacade &shared() {
    // Never destroyed: the app has no orderly shutdown, and the client's uploader must not be torn
    // down after the application object (and its event loop) is gone.
    static auto *const facade = new AnalyticsFacade([] {
        return RemoteAnalyticsService::make(sharedConfiguration(),
                                            QRandomGenerator::global()->generateDouble());
    });
    return *facade;
}

} // namespace

void setup(bool enabled, Configuration configuration) {
    sharedConfiguration() = std::move(configuration);
    shared().setup(enabled);
}

void track(const AnalyticsEvent &event, const std::optional<AnalyticsProperties> &properties) {
    shared().track(event, properties);
}

void setUserInfo(const std::optional<QString> &id) {
    shared().setUserInfo(id);
}

void setDeviceId(const QString &id) {
    shared().setDeviceId(id);
}

} // namespace Analytics
