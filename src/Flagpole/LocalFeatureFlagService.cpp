/*
 * Completes both reloads without suspending, so an awaiting caller carries on at once.
 */
#include "Flagpole/LocalFeatureFlagService.h"

namespace Flagpole {

QCoro::Task<void> LocalFeatureFlagService::forceReloadAllFlags() {
    co_return;
}

QCoro::Task<void> LocalFeatureFlagService::forceReload(LocalFeatureFlagKey) {
    co_return;
}

} // namespace Flagpole
