#pragma once
// Where the feature-flag managers and the remote source report: analytics, the monitoring client,
// the log, and the suites they keep values in. Tests replace any of them.
#include "Analytics/AnalyticsEvent.h"
#include "Analytics/AnalyticsProperties.h"
#include "Flagpole/LazySuite.h"
#include "Logging/Log.h"

#include <functional>
#include <optional>

namespace Flagpole {

// What a manager reports to; every member has a default (the app's facades and suites).
struct FeatureFlagHooks {
    using Tracker = std::function<void(const Analytics::AnalyticsEvent &,
                                       const std::optional<Analytics::AnalyticsProperties> &)>;
    // Nowhere (registerFeatureFlags gives the container's tracker).
    Tracker track;
    // Logging::Log::setFeatureFlagEvaluated.
    std::function<void(const QString &flagName, bool flagValue)> reportEvaluation;
    // The category logger "flagpole".
    std::optional<Logging::Log> log;
    // openUserDefaultsSuite.
    SuiteOpener openSuite;

    // This with every missing member filled in.
    FeatureFlagHooks withDefaults() const;
};

} // namespace Flagpole
