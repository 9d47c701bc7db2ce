#include "Settings/UserDefaultsSettings.h"

#include "Settings/SettingsError.h"

namespace Settings {
namespace {

// Two keys differ from their property names; they are what earlier releases stored, so they stay.
const QString firstLaunchKey = QStringLiteral("firstLaunch");
const QString lastSessionTimestampKey = QStringLiteral("lastSessionTimestamp");
const QString mostRecentMigrationKey = QStringLiteral("mostRecentMigration");
const QString hapticsEnabledKey = QStringLiteral("hapticsEnabled");
const QString seenDisclosuresKey = QStringLiteral("seenDisclosures_2");
const QString experimentalInterfaceEnabledKey = QStringLiteral("experimentalInterfaceEnabled");
const QString hasPerformedSwipeNewThreadKey = QStringLiteral("performedNewThreadSwipeEducation");
const QString customBaseURLKey = QStringLiteral("customBaseURL");
const QString historyEnabledKey = QStringLiteral("historyEnabled");
const QString veliskLanguageCodeKey = QStringLiteral("veliskLanguageCode");
const QString suggestionsEnabledKey = QStringLiteral("suggestionsEnabled");
const QString preferredColorSchemeKey = QStringLiteral("preferredColorScheme");

} // namespace

UserDefaultsSettings::UserDefaultsSettings(std::shared_ptr<Platform::KeyValueStore> defaults,
                                           const Platform::Clock &clock)
    : defaults_(std::move(defaults))
    , createdAt_(double(clock.now().toMSecsSinceEpoch()) / 1000.0) {}

bool UserDefaultsSettings::boolValue(const QString &key, bool fallback) const {
    return defaults_->boolValue(key).value_or(fallback);
}

void UserDefaultsSettings::write(const QString &key, const QJsonValue &value) {
    defaults_->setValue(key, value);
    changeSubject_.set({});
}

bool UserDefaultsSettings::firstLaunch() const {
    return boolValue(firstLaunchKey, true);
}
void UserDefaultsSettings::setFirstLaunch(bool value) {
    write(firstLaunchKey, value);
}

double UserDefaultsSettings::lastSessionTimestamp() const {
    return defaults_->doubleValue(lastSessionTimestampKey).value_or(createdAt_);
}
void UserDefaultsSettings::setLastSessionTimestamp(double value) {
    write(lastSessionTimestampKey, value);
}

qint64 UserDefaultsSettings::mostRecentMigration() const {
    return defaults_->integerValue(mostRecentMigrationKey).value_or(0);
}
void UserDefaultsSettings::setMostRecentMigration(qint64 value) {
    write(mostRecentMigrationKey, value);
}

bool UserDefaultsSettings::hapticsEnabled() const {
    return boolValue(hapticsEnabledKey, true);
}
void UserDefaultsSettings::setHapticsEnabled(bool value) {
    write(hapticsEnabledKey, value);
}

bool UserDefaultsSettings::seenDisclosures() const {
    return boolValue(seenDisclosuresKey, false);
}
void UserDefaultsSettings::setSeenDisclosures(bool value) {
    write(seenDisclosuresKey, value);
}

bool UserDefaultsSettings::experimentalInterfaceEnabled() const {
    return boolValue(experimentalInterfaceEnabledKey, false);
}
void UserDefaultsSettings::setExperimentalInterfaceEnabled(bool value) {
    write(experimentalInterfaceEnabledKey, value);
}

bool UserDefaultsSettings::hasPerformedSwipeNewThread() const {
    return boolValue(hasPerformedSwipeNewThreadKey, false);
}
void UserDefaultsSettings::setHasPerformedSwipeNewThread(bool value) {
    write(hasPerformedSwipeNewThreadKey, value);
}

std::optional<QUrl> UserDefaultsSettings::customBaseURL() const {
    const auto text = defaults_->stringValue(customBaseURLKey);
    if (!text)
        return std::nullopt;
    const QUrl url(*text, QUrl::StrictMode);
    return url.isValid() ? std::optional(url) : std::nullopt;
}
void UserDefaultsSettings::setCustomBaseURL(std::optional<QUrl> value) {
    if (value && !value->isValid())
        throw SettingsError("customBaseURL: not a valid URL");
    write(customBaseURLKey,
          value ? QJsonValue(value->toString(QUrl::FullyEncoded)) : QJsonValue(QJsonValue::Undefined));
}

bool UserDefaultsSettings::historyEnabled() const {
    return boolValue(historyEnabledKey, true);
}
void UserDefaultsSettings::setHistoryEnabled(bool value) {
    write(historyEnabledKey, value);
}

std::optional<QString> UserDefaultsSettings::veliskLanguageCode() const {
    return defaults_->stringValue(veliskLanguageCodeKey);
}
void UserDefaultsSettings::setVeliskLanguageCode(std::optional<QString> value) {
    write(veliskLanguageCodeKey, value ? QJsonValue(*value) : QJsonValue(QJsonValue::Undefined));
}

bool UserDefaultsSettings::suggestionsEnabled() const {
    return boolValue(suggestionsEnabledKey, true);
}
void UserDefaultsSettings::setSuggestionsEnabled(bool value) {
    write(suggestionsEnabledKey, value);
}

ColorSchemeSetting UserDefaultsSettings::preferredColorScheme() const {
    const auto raw = defaults_->stringValue(preferredColorSchemeKey);
    return raw ? colorSchemeSettingFromRawValue(*raw).value_or(ColorSchemeSetting::system)
               : ColorSchemeSetting::system;
}
void UserDefaultsSettings::setPreferredColorScheme(ColorSchemeSetting value) {
    write(preferredColorSchemeKey, rawValue(value));
}

Platform::Publisher<std::monostate> UserDefaultsSettings::changePublisher() const {
    return changeSubject_.publisher();
}

void UserDefaultsSettings::reset() {
    setHapticsEnabled(true);
    setSeenDisclosures(false);
    setHistoryEnabled(true);
    setVeliskLanguageCode(std::nullopt);
    setSuggestionsEnabled(true);
}

} // namespace Settings
