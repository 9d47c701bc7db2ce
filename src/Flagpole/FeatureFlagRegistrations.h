#pragma once
// The container's feature-flag singletons: the two sources and a manager over each. The remote
// source runs the account status check through whatever is registered under "accountStatusFetcher"
// (the backend client's adapter in the app).
#include "Flagpole/AccountStatusFetcher.h"
#include "Flagpole/FeatureFlagManager.h"
#include "Flagpole/LocalFeatureFlagService.h"
#include "Flagpole/RemoteFeatureFlagService.h"
#include "Platform/Container/Container.h"

namespace Flagpole {

using LocalFeatureFlagManager = FeatureFlagManager<LocalFeatureFlagKey>;
using RemoteFeatureFlagManager = FeatureFlagManager<RemoteFeatureFlagKey>;

inline constexpr Platform::Key<LocalFeatureFlagService> localFeatureFlagServiceKey{"localFeatureFlagService"};
inline constexpr Platform::Key<LocalFeatureFlagManager> localFeatureFlagManagerKey{"localFeatureFlagManager"};
inline constexpr Platform::Key<RemoteFeatureFlagService> remoteFeatureFlagServiceKey{
    "remoteFeatureFlagService"};
inline constexpr Platform::Key<RemoteFeatureFlagManager> remoteFeatureFlagManagerKey{
    "remoteFeatureFlagManager"};
inline constexpr Platform::Key<AccountStatusFetcher> accountStatusFetcherKey{"accountStatusFetcher"};

// hooks go to every source and manager (tests); the app passes none. The managers report to the
// container's "tracker" unless hooks name another.
void registerFeatureFlags(Platform::Container &container, FeatureFlagHooks hooks = {});

} // namespace Flagpole
