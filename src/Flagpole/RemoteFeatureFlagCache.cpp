/*
 * Stores Booleans by flag name in one lazily opened suite, checking for its absence on each
 * access.
 */
#include "Flagpole/RemoteFeatureFlagCache.h"

namespace Flagpole {

RemoteFeatureFlagCache::RemoteFeatureFlagCache(SuiteOpener open)
    : persistenceStore_(QString::fromLatin1(suiteName), std::move(open)) {}

void RemoteFeatureFlagCache::setFlag(const QString &flagName, bool flagValue) {
    if (const auto suite = persistenceStore_.store())
        suite->setValue(flagName, flagValue);
}

// An empty result differs from a stored false, so the caller can leave that key out.
std::optional<bool> RemoteFeatureFlagCache::flag(const QString &flagName) const {
    const auto suite = persistenceStore_.store();
    return suite ? suite->boolValue(flagName) : std::nullopt;
}

void RemoteFeatureFlagCache::reset() {
    persistenceStore_.removeAllKeys();
}

} // namespace Flagpole
