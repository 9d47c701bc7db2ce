#pragma once
// The user's preferences and the few pieces of app state that must survive a restart. Reads give
// the stored value or the default; every write (even of the value already stored) sends one change
// signal. Reads and writes may come from any thread; subscribing happens on the main thread.
#include "Platform/Container/Container.h"
#include "Platform/Reactive/Publisher.h"
#include "Settings/ColorSchemeSetting.h"

#include <QUrl>

#include <optional>
#include <variant>

namespace Settings {

class SettingsManager {
public:
    SettingsManager() = default;
    SettingsManager(const SettingsManager &) = delete;
    SettingsManager &operator=(const SettingsManager &) = delete;
    virtual ~SettingsManager() = default;

    // No launch has completed the first-launch clean-up yet.
    virtual bool firstLaunch() const = 0;
    virtual void setFirstLaunch(bool value) = 0;
    // Seconds since 1970.
    virtual double lastSessionTimestamp() const = 0;
    virtual void setLastSessionTimestamp(double value) = 0;
    // Stamp of the newest one-shot migration already run on this device.
    virtual qint64 mostRecentMigration() const = 0;
    virtual void setMostRecentMigration(qint64 value) = 0;
    virtual bool hapticsEnabled() const = 0;
    virtual void setHapticsEnabled(bool value) = 0;
    // The first-run disclosures were acknowledged.
    virtual bool seenDisclosures() const = 0;
    virtual void setSeenDisclosures(bool value) = 0;
    virtual bool experimentalInterfaceEnabled() const = 0;
    virtual void setExperimentalInterfaceEnabled(bool value) = 0;
    // The user has used the swipe gesture for a new conversation.
    virtual bool hasPerformedSwipeNewThread() const = 0;
    virtual void setHasPerformedSwipeNewThread(bool value) = 0;
    // Replaces the backend's base URL when present. Throws SettingsError for an invalid URL.
    virtual std::optional<QUrl> customBaseURL() const = 0;
    virtual void setCustomBaseURL(std::optional<QUrl> value) = 0;
    // Chat history (and training) allowed.
    virtual bool historyEnabled() const = 0;
    virtual void setHistoryEnabled(bool value) = 0;
    // Language chosen for voice input; nothing means automatic.
    virtual std::optional<QString> veliskLanguageCode() const = 0;
    virtual void setVeliskLanguageCode(std::optional<QString> value) = 0;
    virtual bool suggestionsEnabled() const = 0;
    virtual void setSuggestionsEnabled(bool value) = 0;
    virtual ColorSchemeSetting preferredColorScheme() const = 0;
    virtual void setPreferredColorScheme(ColorSchemeSetting value) = 0;

    // One signal at once for every new subscriber, then one per write, on the main thread.
    virtual Platform::Publisher<std::monostate> changePublisher() const = 0;

    // At logout: restores haptics, disclosures, history, voice language and suggestions to their
    // defaults (one write, so one signal, each); leaves everything else as it is.
    virtual void reset() = 0;
};

// The container's registration of the one store of the process (a singleton).
inline constexpr Platform::Key<SettingsManager> settingsKey{"settings"};

} // namespace Settings
