/*
 * Completes a copy of the hooks, so the manager can call each one without testing it first.
 */
#include "Flagpole/FeatureFlagHooks.h"

namespace Flagpole {
namespace {

const Logging::Log &flagpoleLog() {
    // Built on first use; the language makes that initialisation thread-safe.
    static const Logging::Log instance(QStringLiteral("flagpole"));
    return instance;
}

} // namespace

FeatureFlagHooks FeatureFlagHooks::withDefaults() const {
    FeatureFlagHooks hooks = *this;
    // Calling an empty std::function throws std::bad_function_call, so a tracker that does nothing
    // takes its place.
    if (!hooks.track)
        hooks.track = [](const Analytics::AnalyticsEvent &,
                         const std::optional<Analytics::AnalyticsProperties> &) {};
    if (!hooks.reportEvaluation)
        hooks.reportEvaluation = &Logging::Log::setFeatureFlagEvaluated;
    if (!hooks.log)
        hooks.log = flagpoleLog();
    if (!hooks.openSuite)
        hooks.openSuite = &openUserDefaultsSuite;
    return hooks;
}

} // namespace Flagpole
