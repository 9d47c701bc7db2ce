/*
 * Keeps one table that ties each remote key to its case name and to the account feature value that
 * turns it on. The key list is derived from the table at compile time. Names are found by
 * position, while feature values are matched by scanning, in either direction.
 */
#include "Flagpole/RemoteFeatureFlagKey.h"

#include <array>

namespace Flagpole {
namespace {

using K = RemoteFeatureFlagKey;

struct Entry {
    K key;
    const char *name;
    // None for a key no account feature turns on.
    const char *featureValue;
};

// Rows must stand in the enum's order, because rawValue() uses the key as an index:
// disableLoginPrePackageFetch is 9 and reads entries[9]. A new key needs its row at the same
// position. The name is also the entry's key in the device cache, so renaming one orphans the
// value cached under the old name.
constexpr std::array entries{
    Entry{K::analyticsKillswitch, "analyticsKillswitch", "ios_analytics_killswitch"},
    Entry{K::veliskKillswitch, "veliskKillswitch", "velisk_killswitch"},
    Entry{K::tools3, "tools3", "tools3"},
    Entry{K::promptSuggestions, "promptSuggestions", "prompt_suggestions"},
    Entry{K::disableModelPicker, "disableModelPicker", "disable_model_picker"},
    Entry{K::enableHeavyTrafficLogSampling, "enableHeavyTrafficLogSampling",
          "ios_enable_heavy_traffic_log_sampling"},
    Entry{K::enableShareAsImage, "enableShareAsImage", "ios_enable_share_as_image"},
    Entry{K::disableConversationPruning, "disableConversationPruning", "ios_disable_conversation_pruning"},
    Entry{K::disableVeliskLanguageSelection, "disableVeliskLanguageSelection",
          "ios_disable_velisk_language_selection"},
    Entry{K::disableLoginPrePackageFetch, "disableLoginPrePackageFetch", nullptr},
    Entry{K::disableRTLDetection, "disableRTLDetection", "ios_disable_rtl_detection"},
    Entry{K::disableKeyboardRTLDetection, "disableKeyboardRTLDetection",
          "ios_disable_keyboard_rtl_detection"},
    Entry{K::disableConversationCoordinatorReuse, "disableConversationCoordinatorReuse",
          "ios_disable_conversation_coordinator_reuse"},
    Entry{K::disableStreamingNetworkErrorFix, "disableStreamingNetworkErrorFix",
          "ios_disable_streaming_network_error_fix"},
    Entry{K::disableAsyncHapticEngine, "disableAsyncHapticEngine", "ios_disable_async_haptic_engine"},
    Entry{K::disableMessageInsetIncrease, "disableMessageInsetIncrease",
          "ios_disable_message_inset_increase"},
};

// Built from the table so that a row added there also appears in allCases().
constexpr std::array remoteCases = [] {
    std::array<K, entries.size()> keys{};
    for (std::size_t i = 0; i < entries.size(); ++i)
        keys[i] = entries[i].key;
    return keys;
}();

} // namespace

std::span<const RemoteFeatureFlagKey> FeatureFlagKeyTraits<RemoteFeatureFlagKey>::allCases() {
    return remoteCases;
}

QString FeatureFlagKeyTraits<RemoteFeatureFlagKey>::rawValue(RemoteFeatureFlagKey key) {
    return QString::fromLatin1(entries[std::size_t(key)].name);
}

std::optional<RemoteFeatureFlagKey> remoteFeatureFlagKey(const QString &featureValue) {
    for (const Entry &entry : entries) {
        // The null check comes first so that a row without a feature value can't match, whatever
        // text the server sends.
        if (entry.featureValue && featureValue == QLatin1String(entry.featureValue))
            return entry.key;
    }
    return std::nullopt;
}

QString featureValue(RemoteFeatureFlagKey key) {
    for (const Entry &entry : entries) {
        if (entry.key == key && entry.featureValue)
            return QLatin1String(entry.featureValue);
    }
    return {};
}

} // namespace Flagpole
