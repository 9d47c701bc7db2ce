#pragma once
// The preference store of the app, kept in the standard key-value suite. It holds no lock of its
// own: the suite serialises reads and writes, and the change signal may be sent from any thread.
#include "Platform/Async/Clock.h"
#include "Platform/Reactive/Published.h"
#include "Platform/Storage/KeyValueStore.h"
#include "Settings/SettingsManager.h"

#include <memory>

namespace Settings {

class UserDefaultsSettings final : public SettingsManager {
public:
    // The suite every module that keeps app-wide preferences shares; one KeyValueStore per process
    // must serve it, since two stores over one file would overwrite each other's changes.
    static constexpr const char *standardSuiteName = "standard";

    // clock fixes the default of lastSessionTimestamp: the moment the store is made.
    UserDefaultsSettings(std::shared_ptr<Platform::KeyValueStore> defaults, const Platform::Clock &clock);

    bool firstLaunch() const override;
    void setFirstLaunch(bool value) override;
    double lastSessionTimestamp() const override;
    void setLastSessionTimestamp(double value) override;
    qint64 mostRecentMigration() const override;
    void setMostRecentMigration(qint64 value) override;
    bool hapticsEnabled() const override;
    void setHapticsEnabled(bool value) override;
    bool seenDisclosures() const override;
    void setSeenDisclosures(bool value) override;
    bool experimentalInterfaceEnabled() const override;
    void setExperimentalInterfaceEnabled(bool value) override;
    bool hasPerformedSwipeNewThread() const override;
    void setHasPerformedSwipeNewThread(bool value) override;
    std::optional<QUrl> customBaseURL() const override;
    void setCustomBaseURL(std::optional<QUrl> value) override;
    bool historyEnabled() const override;
    void setHistoryEnabled(bool value) override;
    std::optional<QString> veliskLanguageCode() const override;
    void setVeliskLanguageCode(std::optional<QString> value) override;
    bool suggestionsEnabled() const override;
    void setSuggestionsEnabled(bool value) override;
    ColorSchemeSetting preferredColorScheme() const override;
    void setPreferredColorScheme(ColorSchemeSetting value) override;

    Platform::Publisher<std::monostate> changePublisher() const override;
    void reset() override;

private:
    bool boolValue(const QString &key, bool fallback) const;
    // Stores value under key (QJsonValue::Undefined removes the key), then signals the change.
    void write(const QString &key, const QJsonValue &value);

    std::shared_ptr<Platform::KeyValueStore> defaults_;
    double createdAt_;
    Platform::Published<std::monostate> changeSubject_;
};

} // namespace Settings
