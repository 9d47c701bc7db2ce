#pragma once
// Where services hand their product events: the process-wide analytics in the app, a recorder in
// tests. Under the container key "tracker".
#include "Analytics/AnalyticsEvent.h"
#include "Analytics/AnalyticsProperties.h"
#include "Platform/Container/Container.h"

#include <functional>
#include <optional>

namespace Analytics {

using Tracker = std::function<void(const AnalyticsEvent &, const std::optional<AnalyticsProperties> &)>;

inline constexpr Platform::Key<Tracker> trackerKey{"tracker"};

} // namespace Analytics
