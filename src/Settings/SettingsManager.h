#pragma once
// The user's preferences and the few pieces of app state that must survive a restart. Reads give
// the stored value or the default; every write (even of the value already stored) sends one change
// signal. Reads and writes may come from any thread; subscribing happens on the main thread.
#include "Platform/Container/Container.h"
#include "Platform/Reactive/Publisher.h"
#include "Settings/ColorSchemeSetting.h"

#include <QString>
#include <QUrl>

#include <optional>
#include <variant>

// Every preference, declared once: the accessors of SettingsManager, how UserDefaultsSettings reads
// and writes each one and what reset() restores all come from these rows, so a new preference is a
// new row. A row is X(type, name, Name, key, default, atLogout):
// - name() reads and set<Name>(type) writes it;
// - key is its name in the standard suite. Keys are what earlier releases stored and never change;
//   two differ from their names: "seenDisclosures_2" (a mark under "seenDisclosures" does not count)
//   and "performedNewThreadSwipeEducation";
// - default is what a read gives while nothing of the type's stored form is there; the store works
//   it out at each read (createdAt() is the moment the store was made, in seconds since 1970). An
//   optional reads nothing by default, and writing nothing removes its key;
// - atLogout: reset (reset() writes the default back) or kept.
// A type no row has used yet also needs its stored form (StoredForm in UserDefaultsSettings.cpp).
// clang-format off
#define VANTREL_SETTINGS_PREFERENCES(X)                                                              \
    /* No launch has completed the first-launch clean-up yet. */                                     \
    X(bool, firstLaunch, FirstLaunch, "firstLaunch", true, kept)                                     \
    /* Seconds since 1970. */                                                                        \
    X(double, lastSessionTimestamp, LastSessionTimestamp, "lastSessionTimestamp", createdAt(), kept) \
    /* Stamp of the newest one-shot migration already run on this device. */                         \
    X(qint64, mostRecentMigration, MostRecentMigration, "mostRecentMigration", 0, kept)              \
    X(bool, hapticsEnabled, HapticsEnabled, "hapticsEnabled", true, reset)                           \
    /* The first-run disclosures were acknowledged. */                                               \
    X(bool, seenDisclosures, SeenDisclosures, "seenDisclosures_2", false, reset)                     \
    X(bool, experimentalInterfaceEnabled, ExperimentalInterfaceEnabled,                              \
      "experimentalInterfaceEnabled", false, kept)                                                   \
    /* The user has used the swipe gesture for a new conversation. */                                \
    X(bool, hasPerformedSwipeNewThread, HasPerformedSwipeNewThread,                                  \
      "performedNewThreadSwipeEducation", false, kept)                                               \
    /* Replaces the backend's base URL when present. Writing an invalid URL throws SettingsError. */ \
    X(std::optional<QUrl>, customBaseURL, CustomBaseURL, "customBaseURL", std::nullopt, kept)        \
    /* Chat history (and training) allowed. */                                                       \
    X(bool, historyEnabled, HistoryEnabled, "historyEnabled", true, reset)                           \
    /* Language chosen for voice input; nothing means automatic. */                                  \
    X(std::optional<QString>, veliskLanguageCode, VeliskLanguageCode, "veliskLanguageCode",          \
      std::nullopt, reset)                                                                           \
    X(bool, suggestionsEnabled, SuggestionsEnabled, "suggestionsEnabled", true, reset)               \
    X(ColorSchemeSetting, preferredColorScheme, PreferredColorScheme, "preferredColorScheme",        \
      ColorSchemeSetting::system, kept)                                                              \
    /* The app icon chosen instead of the default one; nothing means the default. */                 \
    X(std::optional<QString>, alternateIconName, AlternateIconName, "alternateIconName",             \
      std::nullopt, kept)                                                                            \
    /* The user's answer to the app's microphone question: "granted", "denied", or nothing yet. */  \
    X(std::optional<QString>, microphonePermission, MicrophonePermission, "microphonePermission",    \
      std::nullopt, kept)
// clang-format on

namespace Settings {

class SettingsManager {
public:
    SettingsManager() = default;
    SettingsManager(const SettingsManager &) = delete;
    SettingsManager &operator=(const SettingsManager &) = delete;
    virtual ~SettingsManager() = default;

#define VANTREL_SETTINGS_ACCESSORS(Type, name, Name, key, fallback, atLogout)                                \
    virtual Type name() const = 0;                                                                           \
    virtual void set##Name(Type value) = 0;
    VANTREL_SETTINGS_PREFERENCES(VANTREL_SETTINGS_ACCESSORS)
#undef VANTREL_SETTINGS_ACCESSORS

    // One signal at once for every new subscriber, then one per write, on the main thread.
    virtual Platform::Publisher<std::monostate> changePublisher() const = 0;

    // At logout: writes the default back to every preference marked reset, in the table's order (one
    // write, so one signal, each); leaves the rest as they are.
    virtual void reset() = 0;
};

// The container's registration of the one store of the process (a singleton).
inline constexpr Platform::Key<SettingsManager> settingsKey{"settings"};

} // namespace Settings
