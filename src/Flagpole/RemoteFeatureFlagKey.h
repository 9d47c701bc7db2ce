#pragma once
// The server-controlled switches. Each is turned on by an account feature value of the account
// status check, and this is the one table of those values as they travel on the wire: the backend
// client decodes an account's feature list with it. disableLoginPrePackageFetch has no such value:
// only an override turns it on. Every default is off.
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
    disableLoginPrePackageFetch,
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
// The account feature value that turns key on (veliskKillswitch gives "velisk_killswitch"); empty
// for a key no account feature turns on.
QString featureValue(RemoteFeatureFlagKey key);

} // namespace Flagpole
