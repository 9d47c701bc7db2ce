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

#define VANTREL_SETTINGS_ACCESSORS(Type, name, Name, key, fallback, atLogout)                                \
    Type name() const override;                                                                              \
    void set##Name(Type value) override;
    VANTREL_SETTINGS_PREFERENCES(VANTREL_SETTINGS_ACCESSORS)
#undef VANTREL_SETTINGS_ACCESSORS

    Platform::Publisher<std::monostate> changePublisher() const override;
    void reset() override;

private:
    double createdAt() const {
        return createdAt_;
    }
    // The value stored under key, when there is one of T's stored form.
    template <typename T>
    std::optional<T> read(const QString &key) const;
    // Stores value under key (an optional's nothing removes the key), then signals the change.
    template <typename T>
    void write(const QString &key, const T &value);

    std::shared_ptr<Platform::KeyValueStore> defaults_;
    double createdAt_;
    Platform::Published<std::monostate> changeSubject_;
};

} // namespace Settings
