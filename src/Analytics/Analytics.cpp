#include "Analytics/Analytics.h"

#include "Analytics/AnalyticsFacade.h"
#include "Analytics/RemoteAnalyticsService.h"
#include "Platform/AnalyticsClient/AnalyticsClient.h"
#include "Platform/Config/DeploymentConfig.h"

#include <QRandomGenerator>

namespace Analytics {

namespace {

std::shared_ptr<AnalyticsService> makeRemoteService() {
    const auto config = Platform::DeploymentConfig::load();
    auto client = std::make_shared<Platform::AnalyticsClient>(config.analyticsEndpoint,
                                                              std::make_shared<Platform::SystemClock>());
    return std::make_shared<RemoteAnalyticsService>(std::move(client), config.analyticsProjectToken,
                                                    QRandomGenerator::global()->generateDouble());
}

AnalyticsFacade &shared() {
    // Never destroyed: the app has no orderly shutdown, and the client's uploader must not be torn
    // down after the application object (and its event loop) is gone.
    static auto *const facade = new AnalyticsFacade(makeRemoteService);
    return *facade;
}

} // namespace

void setup(bool enabled) {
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
