#pragma once
// The one entry point through which the client reports product-analytics events:
//
//     Analytics::setup(!killSwitchOn,                         // once, at start, after logging
//                      Analytics::Configuration::fromDeployment(deployment));
//     Analytics::setDeviceId(deviceId);
//     Analytics::track(AnalyticsEvent::thread(ThreadEvent::ratedResult), {{"rating", "thumbsUp"}});
//
// Thin functions over one process-wide AnalyticsFacade whose back end is a RemoteAnalyticsService:
// the client for the configured endpoint and project token, and this launch's sampling draw.
// Callable from any thread once set up. Properties must never carry secrets (tokens, authorization
// headers, codes): they are sent as given.
#include "Analytics/AnalyticsConfiguration.h"
#include "Analytics/AnalyticsEvent.h"
#include "Analytics/AnalyticsProperties.h"

#include <optional>

namespace Analytics {

// Main thread, once; a second call stops the process. With enabled, the events go as configuration
// says; without, configuration is never used.
void setup(bool enabled, Configuration configuration);
void track(const AnalyticsEvent &event, const std::optional<AnalyticsProperties> &properties = std::nullopt);
void setUserInfo(const std::optional<QString> &id);
void setDeviceId(const QString &id);

} // namespace Analytics
