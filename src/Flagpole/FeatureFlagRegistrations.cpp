/*
 * Registers both flag sources and the manager over each as container singletons. Each manager
 * factory resolves its source by key, so the manager reads through the same instance that anyone
 * else resolving that key gets. The hooks are captured by value, and a missing tracker is filled
 * in only while a manager is being built.
 */
#include "Flagpole/FeatureFlagRegistrations.h"

#include "Analytics/Tracker.h"

namespace Flagpole {

namespace {
// hooks, reporting to the container's tracker when they name none.
FeatureFlagHooks trackedHooks(FeatureFlagHooks hooks, Platform::Container &container) {
    if (!hooks.track)
        hooks.track = *container.resolve(Analytics::trackerKey);
    return hooks;
}
} // namespace

// The remote source gets the hooks as they came, without the tracker filled in, because it uses
// just the log and the suite opener.
void registerFeatureFlags(Platform::Container &container, FeatureFlagHooks hooks) {
    using Platform::Container;
    using Platform::Scope;
    container.registerFactory(localFeatureFlagServiceKey, Scope::Singleton,
                              [](Container &) { return std::make_shared<LocalFeatureFlagService>(); });
    container.registerFactory(localFeatureFlagManagerKey, Scope::Singleton, [hooks](Container &c) {
        return std::make_shared<LocalFeatureFlagManager>(c.resolve(localFeatureFlagServiceKey),
                                                         trackedHooks(hooks, c));
    });
    container.registerFactory(remoteFeatureFlagServiceKey, Scope::Singleton, [hooks](Container &c) {
        return std::make_shared<RemoteFeatureFlagService>(c.resolve(accountStatusFetcherKey), hooks);
    });
    container.registerFactory(remoteFeatureFlagManagerKey, Scope::Singleton, [hooks](Container &c) {
        return std::make_shared<RemoteFeatureFlagManager>(c.resolve(remoteFeatureFlagServiceKey),
                                                          trackedHooks(hooks, c));
    });
}

} // namespace Flagpole
