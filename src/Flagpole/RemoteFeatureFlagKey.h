#pragma once
// The server-controlled switches. Each is turned on by the account feature value of the same case
// name, listed here as it travels on the wire; every default is off.
#include "Flagpole/FeatureFlagKey.h"

#include <optional>

namespace Flagpole {

enum class RemoteFeatureFlagKey {
    analyticsKillswitch,
    veliskKillswitch,
    tools3,
    promptSuggestions,
    disableModelPicker,
    enableHeavyTrafficLogSampling,
    enableShareAsImage,
    disableConversationPruning,
    disableVeliskLanguageSelection,
    disableRTLDetection,
    disableKeyboardRTLDetection,
    disableConversationCoordinatorReuse,
    disableStreamingNetworkErrorFix,
    disableAsyncHapticEngine,
    disableMessageInsetIncrease,
};

template <>
struct FeatureFlagKeyTraits<RemoteFeatureFlagKey> {
    static std::span<const RemoteFeatureFlagKey> allCases();
    // The case name.
    static QString rawValue(RemoteFeatureFlagKey key);
    static bool defaultValue(RemoteFeatureFlagKey) { return false; }
};

// The key an account feature value turns on ("velisk_killswitch" gives veliskKillswitch); nothing
// for "unsupported" and every value the client does not know. Matched exactly, case and all.
std::optional<RemoteFeatureFlagKey> remoteFeatureFlagKey(const QString &featureValue);

} // namespace Flagpole
