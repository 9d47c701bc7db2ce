#include "Flagpole/FeatureFlagRegistrations.h"

namespace Flagpole {

void registerFeatureFlags(Platform::Container &container, FeatureFlagHooks hooks) {
    using Platform::Container;
    using Platform::Scope;
    container.registerFactory(localFeatureFlagServiceKey, Scope::Singleton,
                              [](Container &) { return std::make_shared<LocalFeatureFlagService>(); });
    container.registerFactory(localFeatureFlagManagerKey, Scope::Singleton, [hooks](Container &c) {
        return std::make_shared<LocalFeatureFlagManager>(c.resolve(localFeatureFlagServiceKey), hooks);
    });
    container.registerFactory(remoteFeatureFlagServiceKey, Scope::Singleton, [hooks](Container &c) {
        return std::make_shared<RemoteFeatureFlagService>(c.resolve(accountStatusFetcherKey), hooks);
    });
    container.registerFactory(remoteFeatureFlagManagerKey, Scope::Singleton, [hooks](Container &c) {
        return std::make_shared<RemoteFeatureFlagManager>(c.resolve(remoteFeatureFlagServiceKey), hooks);
    });
}

} // namespace Flagpole
