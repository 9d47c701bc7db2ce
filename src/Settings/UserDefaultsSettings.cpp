/*
 * Keeps the preferences in a key-value store, with the accessors and the logout reset generated
 * from the one preference table. A getter goes through read to the StoredForm of its type and
 * falls back to the row's default when that gives nothing. A setter goes through write, which
 * converts the value, stores it and then signals the change. A new value type needs only its own
 * StoredForm.
 */
#include "Settings/UserDefaultsSettings.h"

#include "Settings/SettingsError.h"

namespace Settings {
namespace {

// The last column of a preference's row.
enum class AtLogout { reset, kept };

// How a value of type T is kept in the suite: read gives nothing when the key is absent or holds
// another form, so that the preference's default applies; form gives what is stored for a value.
template <typename T>
struct StoredForm;

template <>
struct StoredForm<bool> {
    static std::optional<bool> read(const Platform::KeyValueStore &store, const QString &key) {
        return store.boolValue(key);
    }
    static QJsonValue form(bool value) { return value; }
};

template <>
struct StoredForm<double> {
    static std::optional<double> read(const Platform::KeyValueStore &store, const QString &key) {
        return store.doubleValue(key);
    }
    static QJsonValue form(double value) { return value; }
};

template <>
struct StoredForm<qint64> {
    static std::optional<qint64> read(const Platform::KeyValueStore &store, const QString &key) {
        return store.integerValue(key);
    }
    static QJsonValue form(qint64 value) { return value; }
};

template <>
struct StoredForm<QString> {
    static std::optional<QString> read(const Platform::KeyValueStore &store, const QString &key) {
        return store.stringValue(key);
    }
    static QJsonValue form(const QString &value) { return value; }
};

// Its fully encoded text, read back strictly; a URL that would not read back is refused.
template <>
struct StoredForm<QUrl> {
    static std::optional<QUrl> read(const Platform::KeyValueStore &store, const QString &key) {
        const auto text = store.stringValue(key);
        if (!text)
            return std::nullopt;
        const QUrl url(*text, QUrl::StrictMode);
        // Text that strict parsing rejects counts as absent, so customBaseURL then reads as
        // nothing.
        return url.isValid() ? std::optional(url) : std::nullopt;
    }
    static QJsonValue form(const QUrl &value) {
        if (!value.isValid())
            throw SettingsError("not a valid URL");
        return value.toString(QUrl::FullyEncoded);
    }
};

// Its raw text.
template <>
struct StoredForm<ColorSchemeSetting> {
    static std::optional<ColorSchemeSetting> read(const Platform::KeyValueStore &store, const QString &key) {
        const auto raw = store.stringValue(key);
        // An unknown text, such as "blue", also gives nothing, and the getter answers with the
        // default.
        return raw ? colorSchemeSettingFromRawValue(*raw) : std::nullopt;
    }
    static QJsonValue form(ColorSchemeSetting value) { return rawValue(value); }
};

// The value's own form; nothing is the absent key.
template <typename T>
struct StoredForm<std::optional<T>> {
    // The outer optional says whether a value was found, the inner one is the preference's own
    // type. An absent key leaves the outer one empty, so value_or in the getter still applies the
    // row's default.
    static std::optional<std::optional<T>> read(const Platform::KeyValueStore &store, const QString &key) {
        auto value = StoredForm<T>::read(store, key);
        if (!value)
            return std::nullopt;
        return std::optional<std::optional<T>>(std::move(value));
    }
    static QJsonValue form(const std::optional<T> &value) {
        // The undefined value makes the store remove the key, which is how nothing is stored.
        return value ? StoredForm<T>::form(*value) : QJsonValue(QJsonValue::Undefined);
    }
};

} // namespace

// The clock is read once, here, so a default based on this moment stays the same for the life of
// the store. Milliseconds become fractional seconds: 1500 gives 1.5.
UserDefaultsSettings::UserDefaultsSettings(std::shared_ptr<Platform::KeyValueStore> defaults,
                                           const Platform::Clock &clock)
    : defaults_(std::move(defaults))
    , createdAt_(double(clock.now().toMSecsSinceEpoch()) / 1000.0) {}

template <typename T>
std::optional<T> UserDefaultsSettings::read(const QString &key) const {
    return StoredForm<T>::read(*defaults_, key);
}

template <typename T>
void UserDefaultsSettings::write(const QString &key, const T &value) {
    // The form is worked out before setValue is called: when it throws for an invalid URL, the old
    // value stays and no signal is sent.
    defaults_->setValue(key, StoredForm<T>::form(value));
    // Signalled after the store is updated, so a subscriber that reads in answer finds the new
    // value.
    changeSubject_.set({});
}

#define VANTREL_SETTINGS_ACCESSORS(Type, name, Name, key, fallback, atLogout)                                \
    Type UserDefaultsSettings::name() const {                                                                \
        return read<Type>(QStringLiteral(key)).value_or(fallback);                                           \
    }                                                                                                        \
    void UserDefaultsSettings::set##Name(Type value) {                                                       \
        write(QStringLiteral(key), value);                                                                   \
    }
// The hapticsEnabled row, for example, becomes hapticsEnabled(), which reads its key or gives
// true, and setHapticsEnabled(bool).
VANTREL_SETTINGS_PREFERENCES(VANTREL_SETTINGS_ACCESSORS)
#undef VANTREL_SETTINGS_ACCESSORS

Platform::Publisher<std::monostate> UserDefaultsSettings::changePublisher() const {
    return changeSubject_.publisher();
}

void UserDefaultsSettings::reset() {
// The row's last column is pasted in as an enumerator, so a kept row compares AtLogout::kept with
// AtLogout::reset and writes nothing. The others go through their setters and so signal one by
// one; veliskLanguageCode, whose default is nothing, loses its key.
#define VANTREL_SETTINGS_RESET(Type, name, Name, key, fallback, atLogout)                                    \
    if constexpr (AtLogout::atLogout == AtLogout::reset)                                                     \
        set##Name(fallback);
    VANTREL_SETTINGS_PREFERENCES(VANTREL_SETTINGS_RESET)
#undef VANTREL_SETTINGS_RESET
}

} // namespace Settings
