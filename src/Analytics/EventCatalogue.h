/*
 * Ties each event enumeration to its label and texts through a specialisation of EventCatalogue,
 * chosen by type at compile time. rawValue uses the enumerator's number as an index into the
 * texts, and fromRawValue searches the texts and turns the index found back into an enumerator.
 * Both need enumerators that count up from 0 without gaps and texts in the same order. The
 * compile-time check compares counts, not order, so whoever edits a category must keep the two
 * lists aligned by hand.
 */
#pragma once
// The closed catalogue of product-analytics events: one enumeration per category, each case with its
// display text. The texts are what the analytics service stores and dashboards query, so they never
// change once shipped (hence the misspelt `intentContinousResponseInterrupted`, whose text is right).
// Properties are not part of an event: each caller builds them where it tracks.
#include <QString>

#include <array>
#include <cstddef>
#include <optional>

namespace Analytics {

// The position of a case is its index into the texts: accountDeletionError is 0 and
// clearConversationsError is 10. A case put in the middle needs its text at the same place in the
// catalogue below.
enum class AccountEvent {
    accountDeletionError,
    accountDeletionRequest,
    accountDeletionSuccess,
    dataExportError,
    dataExportRequest,
    dataExportSuccess,
    historyEnabled,
    historyDisabled,
    clearConversationsRequest,
    clearConversationsSuccess,
    clearConversationsError,
};

// Tracked with the property "connection": the raw value of the login connection used.
enum class AuthEvent { loginAttempt, loginSuccess, loginFailure, logout };

// Screen views.
enum class NavigationEvent {
    account,
    conversation,
    fullScreenEditor,
    history,
    launch,
    login,
    failwhale,
    sunset,
    unsupportedCountry,
    modelInfo,
    // Reported as "Account Creation Onboard", so the text cannot be worked out from the
    // identifier.
    onboarding,
    selectText,
    settings,
    share,
    welcomeModal,
    welcomeModalContinue,
};

enum class OnboardingEvent { emailVerificationRetry, emailVerificationSignOut };

// The haptic pair lists disable first and the suggestions pair lists enable first; the texts
// follow the same uneven order, so tidying one list alone would swap the reported names.
enum class SettingsEvent {
    disableHapticFeedback,
    enableHapticFeedback,
    updateVeliskLanguage,
    enableSuggestions,
    disableSuggestions,
    updateColorScheme,
};

// Conversation events.
enum class ThreadEvent {
    beginSearch,
    completionError,
    completionFinished,
    // The text has a lower-case "to" ("Copy Node to Clipboard"), which matters to the exact match
    // in fromRawValue.
    copyNodeToClipboard,
    createNewThread,
    generateCompletion,
    loadThread,
    ratedResult,
    regenerateResult,
    retryGeneration,
    swipeNewThread,
    synthesizeAudio,
    tapMenu,
    tapNewThread,
    toggleModel,
    acceptSuggestion,
    clearSuggestions,
};

// Voice input.
enum class VeliskEvent { activate, microphoneAccessNotGranted };

enum class IntentEvent {
    intentActivated,
    intentCompleted,
    intentError,
    intentContinuousRequest,
    intentContinuousResponse,
    intentContinousResponseInterrupted,
};

// Tracked by the feature-flag manager with "key" and "value".
enum class AdminEvent { toggleFeatureFlag };

// A lone case has the number 0, so the count check asks for exactly one text.
enum class AppEvent { takeScreenshot };

enum class DeepLinkEvent { newThread };

enum class ShareEvent { shareScreenshot };

// Per category: the label that goes into the event name and the display texts in declaration order.
template <typename Event>
struct EventCatalogue;

template <>
struct EventCatalogue<AccountEvent> {
    static constexpr const char *label = "Account";
    // The array takes its length from the list, so a forgotten text shortens caseCount and fails
    // the check in rawValue instead of leaving a null entry at the end.
    static constexpr std::array rawValues{
        "Account Deletion Error",
        "Account Deletion Request",
        "Account Deletion Success",
        "Data Export Error",
        "Data Export Request",
        "Data Export Success",
        "History Enabled",
        "History Disabled",
        "Clear Conversations Request",
        "Clear Conversations Success",
        "Clear Conversations Error",
    };
    // Must name the final enumerator, because its number plus one is compared with the number of
    // texts, here 10 + 1 = 11. Appending a case means moving this as well as adding the text.
    static constexpr AccountEvent last = AccountEvent::clearConversationsError;
};

template <>
struct EventCatalogue<AuthEvent> {
    static constexpr const char *label = "Auth";
    // The label and one of these make the full name: loginSuccess has index 1 and is reported as
    // "iOS: Auth: Login Success".
    static constexpr std::array rawValues{"Login Attempt", "Login Success", "Login Failure", "Logout"};
    static constexpr AuthEvent last = AuthEvent::logout;
};

template <>
struct EventCatalogue<NavigationEvent> {
    static constexpr const char *label = "Navigation";
    static constexpr std::array rawValues{
        "Account",
        "Conversation",
        "Full Screen Editor",
        "History",
        "Launch",
        "Login",
        "Failwhale",
        "Sunset",
        "Unsupported Country",
        "Model Info",
        "Account Creation Onboard",
        "Select Text",
        "Settings",
        "Share",
        "Welcome Modal",
        "Welcome Modal Continue",
    };
    // Number 15, which matches the 16 texts above.
    static constexpr NavigationEvent last = NavigationEvent::welcomeModalContinue;
};

template <>
struct EventCatalogue<OnboardingEvent> {
    static constexpr const char *label = "Onboarding";
    static constexpr std::array rawValues{"Email Verification Retry", "Email Verification Sign Out"};
    static constexpr OnboardingEvent last = OnboardingEvent::emailVerificationSignOut;
};

template <>
struct EventCatalogue<SettingsEvent> {
    static constexpr const char *label = "Settings";
    // Reads along the rows, three to a row, so "Enable Suggestions" at the start of the second row
    // is index 3.
    static constexpr std::array rawValues{
        "Disable Haptic Feedback", "Enable Haptic Feedback", "Update Velisk Language",
        "Enable Suggestions",      "Disable Suggestions",    "Update Color Scheme",
    };
    static constexpr SettingsEvent last = SettingsEvent::updateColorScheme;
};

template <>
struct EventCatalogue<ThreadEvent> {
    static constexpr const char *label = "Thread";
    // Reads along the rows, four to a row: "Regenerate Result" opens the third row at index 8, the
    // number of regenerateResult.
    static constexpr std::array rawValues{
        "Begin Search",      "Completion Error",    "Completion Finished", "Copy Node to Clipboard",
        "Create New Thread", "Generate Completion", "Load Thread",         "Rated Result",
        "Regenerate Result", "Retry Generation",    "Swipe New Thread",    "Synthesize Audio",
        "Tap Menu",          "Tap New Thread",      "Toggle Model",        "Accept Suggestion",
        "Clear Suggestions",
    };
    static constexpr ThreadEvent last = ThreadEvent::clearSuggestions;
};

template <>
struct EventCatalogue<VeliskEvent> {
    static constexpr const char *label = "Velisk";
    // The first text repeats the category's word although the enumerator is just activate.
    static constexpr std::array rawValues{"Activate Velisk", "Microphone Access Not Granted"};
    static constexpr VeliskEvent last = VeliskEvent::microphoneAccessNotGranted;
};

template <>
struct EventCatalogue<IntentEvent> {
    // Plural, unlike the enumeration's name; it is part of every reported intent name, so it has
    // to stay as it is.
    static constexpr const char *label = "Intents";
    static constexpr std::array rawValues{
        "Intent Activated",          "Intent Completed",           "Intent Error",
        "Intent Continuous Request", "Intent Continuous Response", "Intent Continuous Response Interrupted",
    };
    static constexpr IntentEvent last = IntentEvent::intentContinousResponseInterrupted;
};

template <>
struct EventCatalogue<AdminEvent> {
    static constexpr const char *label = "Admin";
    static constexpr std::array rawValues{"Toggle Feature Flag"};
    static constexpr AdminEvent last = AdminEvent::toggleFeatureFlag;
};

template <>
struct EventCatalogue<AppEvent> {
    static constexpr const char *label = "App";
    static constexpr std::array rawValues{"Take Screenshot"};
    static constexpr AppEvent last = AppEvent::takeScreenshot;
};

template <>
struct EventCatalogue<DeepLinkEvent> {
    static constexpr const char *label = "Deep Link";
    static constexpr std::array rawValues{"New Thread"};
    static constexpr DeepLinkEvent last = DeepLinkEvent::newThread;
};

// The label keeps this category apart from the Navigation case whose text is "Share": the event
// here is named "iOS: Share: Share Screenshot".
template <>
struct EventCatalogue<ShareEvent> {
    static constexpr const char *label = "Share";
    static constexpr std::array rawValues{"Share Screenshot"};
    static constexpr ShareEvent last = ShareEvent::shareScreenshot;
};

// Number of cases of a category.
template <typename Event>
constexpr std::size_t caseCount = EventCatalogue<Event>::rawValues.size();

// The display text of a case.
template <typename Event>
QString rawValue(Event event) {
    // A text added or removed without its case would shift every later name.
    static_assert(caseCount<Event> == std::size_t(EventCatalogue<Event>::last) + 1);
    // The index is not range-checked, so event must be a declared enumerator;
    // ThreadEvent::ratedResult is 7 and gives "Rated Result". Latin-1 is enough because the texts
    // are plain ASCII.
    return QString::fromLatin1(EventCatalogue<Event>::rawValues[std::size_t(event)]);
}

// The case whose display text is exactly text (case-sensitive), or nothing.
template <typename Event>
std::optional<Event> fromRawValue(const QString &text) {
    // The texts within a category differ from one another, so the first match is the only one. For
    // AuthEvent, "Login Failure" matches at i = 2 and returns loginFailure, while "login failure"
    // runs through all four and returns nothing.
    for (std::size_t i = 0; i < caseCount<Event>; ++i)
        if (text == QLatin1String(EventCatalogue<Event>::rawValues[i]))
            return Event(i);
    return std::nullopt;
}

} // namespace Analytics
