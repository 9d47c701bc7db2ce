#pragma once
// The device's copy of the remote switches: one Boolean per key raw value in the suite
// "com.tarvik.chat.RemoteFeatureFlags", opened at first use. Start-up reads two switches through its
// own instance before any manager exists. Any thread.
#include "Flagpole/LazySuite.h"

#include <optional>

namespace Flagpole {

class RemoteFeatureFlagCache {
public:
    static constexpr const char *suiteName = "com.tarvik.chat.RemoteFeatureFlags";

    explicit RemoteFeatureFlagCache(SuiteOpener open = {});

    // Dropped when the suite is absent.
    void setFlag(const QString &flagName, bool flagValue);
    // Nothing when the entry is missing, holds something other than a Boolean, or the suite is absent.
    std::optional<bool> flag(const QString &flagName) const;
    void reset();

private:
    LazySuite persistenceStore_;
};

} // namespace Flagpole
