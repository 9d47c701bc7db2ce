#pragma once
// Bodies of the account endpoints: the status check that feeds the remote feature switches, and the
// empty requests of data export and deactivation (their answers are not read).
#include "Platform/Json/WireEnum.h"

namespace API {

// The server-side switches; any value we do not know is `unsupported`, never a failure, so a new
// switch on the backend cannot break the check.
enum class AccountStatusResponseFeature {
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
    unsupported,
};

template <>
struct WireEnumTraits<AccountStatusResponseFeature> {
    using E = AccountStatusResponseFeature;
    static constexpr const char *typeName = "AccountStatusResponseFeature";
    static constexpr std::array<std::pair<E, std::u16string_view>, 16> cases{{
        {E::analyticsKillswitch, u"ios_analytics_killswitch"},
        {E::veliskKillswitch, u"velisk_killswitch"},
        {E::tools3, u"tools3"},
        {E::promptSuggestions, u"prompt_suggestions"},
        {E::disableModelPicker, u"disable_model_picker"},
        {E::enableHeavyTrafficLogSampling, u"ios_enable_heavy_traffic_log_sampling"},
        {E::enableShareAsImage, u"ios_enable_share_as_image"},
        {E::disableConversationPruning, u"ios_disable_conversation_pruning"},
        {E::disableVeliskLanguageSelection, u"ios_disable_velisk_language_selection"},
        {E::disableRTLDetection, u"ios_disable_rtl_detection"},
        {E::disableKeyboardRTLDetection, u"ios_disable_keyboard_rtl_detection"},
        {E::disableConversationCoordinatorReuse, u"ios_disable_conversation_coordinator_reuse"},
        {E::disableStreamingNetworkErrorFix, u"ios_disable_streaming_network_error_fix"},
        {E::disableAsyncHapticEngine, u"ios_disable_async_haptic_engine"},
        {E::disableMessageInsetIncrease, u"ios_disable_message_inset_increase"},
        {E::unsupported, u"unsupported"},
    }};
    static constexpr std::optional<E> catchAll = E::unsupported;
};

struct AccountStatusResponseAccount {
    QString accountId;
    bool operator==(const AccountStatusResponseAccount &) const = default;
};

struct AccountStatusResponseAccountInfo {
    AccountStatusResponseAccount account;
    // In wire order, repeats kept.
    std::optional<QList<AccountStatusResponseFeature>> features;
    bool operator==(const AccountStatusResponseAccountInfo &) const = default;
};

// Keyed by the backend's account key ("default" among them).
struct AccountStatusResponse {
    QHash<QString, AccountStatusResponseAccountInfo> accounts;
    bool operator==(const AccountStatusResponse &) const = default;
};

struct AccountDataExportRequest {};
struct AccountDeletionRequest {};

API_DECLARE_JSON_DECODER(AccountStatusResponseAccount)
API_DECLARE_JSON_DECODER(AccountStatusResponseAccountInfo)
API_DECLARE_JSON_DECODER(AccountStatusResponse)
API_DECLARE_JSON_ENCODER(AccountDataExportRequest)
API_DECLARE_JSON_ENCODER(AccountDeletionRequest)

} // namespace API
