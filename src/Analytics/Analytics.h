#pragma once
// The one entry point through which the client reports product-analytics events:
//
//     Analytics::setup(!killSwitchOn);                         // once, at start, after logging
//     Analytics::setDeviceId(deviceId);
//     Analytics::track(AnalyticsEvent::thread(ThreadEvent::ratedResult), {{"rating", "thumbsUp"}});
//
// Thin functions over one process-wide AnalyticsFacade whose back end is a RemoteAnalyticsService:
// the client for the deployment's analytics endpoint and project token, and this launch's sampling
// draw. Callable from any thread once set up. Properties must never carry secrets (tokens,
// authorization headers, codes): they are sent as given.
#include "Analytics/AnalyticsEvent.h"
#include "Analytics/AnalyticsProperties.h"

#include <optional>

namespace Analytics {

// Main thread, once; a second call stops the process. With enabled, reads the deployment
// configuration as start-up does (a malformed one throws Platform::ConfigError, as it did there).
void setup(bool enabled);
void track(const AnalyticsEvent &event, const std::optional<AnalyticsProperties> &properties = std::nullopt);
void setUserInfo(const std::optional<QString> &id);
void setDeviceId(const QString &id);

} // namespace Analytics
