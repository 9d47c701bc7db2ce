/*
 * Backs the settings sheet with state that flows in two directions. Subscriptions made in the
 * constructor push the user, login, refresh and power state into fields, and each signals only on
 * a real change. Edits go the other way: a setter updates the sheet's copy, signals, then passes
 * the value to a matching written step that reports and stores it. Pickers work by index,
 * translated here to and from the stored codes and schemes. Fetching the user and signing out run
 * as spawned tasks whose results come back through the subscriptions.
 */
#include "Vantrel/UI/Settings/SettingsViewModel.h"

#include "Platform/Async/Error.h"
#include "Platform/Async/Spawn.h"
#include "Platform/Async/StartThenRelease.h"
#include "Platform/Launch/BundleInfo.h"
#include "Styleguide/Appearance.h"
#include "TVKMarkdown/Views/LinkPolicy.h"
#include "Vantrel/MakeOrNull.h"
#include "Vantrel/Observers/PowerStateObserver.h"
#include "Vantrel/SharedServices.h"
#include "Vantrel/UI/Debug/DebugViewModel.h"
#include "Vantrel/UI/Settings/DataControlsViewModel.h"
#include "Vantrel/Voice/VeliskLanguage.h"

namespace Vantrel {

namespace {

using Analytics::AnalyticsEvent;
using Analytics::SettingsEvent;
using Flagpole::RemoteFeatureFlagKey;

// Built on the first call and then shared, so the indexes and names given to the picker come from
// one unchanging order.
const std::vector<VeliskLanguagePreference> &languagePreferences() {
    static const std::vector<VeliskLanguagePreference> all = VeliskLanguagePreference::allCases();
    return all;
}

} // namespace

// Services stay shared pointers, while the dereferenced entries are taken by value. The version
// and build come from the app's bundle instead of the container.
SettingsViewModel::Dependencies SettingsViewModel::Dependencies::resolve(Platform::Container &container) {
    return {
        .auth = container.resolve(Auth::authKey),
        .hapticEngine = container.resolve(Platform::Haptics::hapticEngineKey),
        .userProvider = container.resolve(Tarvik::userProviderKey),
        .settings = container.resolve(Settings::settingsKey),
        .remoteFeatureFlagManager = container.resolve(Flagpole::remoteFeatureFlagManagerKey),
        .powerStateObserver = container.resolve(powerStateObserverKey),
        .deployment = *container.resolve(deploymentKey),
        .track = *container.resolve(trackerKey),
        .log = *container.resolve(logKey),
        .linkPolicy = container.resolve(linkPolicyKey),
        .bundleVersion = Platform::bundleVersion(),
        .bundleBuildNumber = Platform::bundleBuildNumber(),
        .makeDebugViewModel = *container.resolve(debugViewModelFactoryKey),
        .makeDataControls = *container.resolve(dataControlsViewModelFactoryKey),
    };
}

SettingsViewModel::SettingsViewModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , dependencies_(std::move(dependencies)) {
    // The constructor's parameter has been moved from by now, so everything below must read the
    // member.
    auto &d = dependencies_;
    // The sheet's copies, read once: a change stored elsewhere later does not reach them.
    hapticsEnabled_ = d.settings->hapticsEnabled();
    suggestionsEnabled_ = d.settings->suggestionsEnabled();
    preferredColorScheme_ = d.settings->preferredColorScheme();

    // A state not known yet counts as signed out.
    bag_ += d.auth->authStatePublisher().subscribe(this, [this](const std::optional<Auth::AuthState> &state) {
        const bool loggedIn = state && state->isLoggedIn();
        // The field starts false, so a first state that is unknown or signed out emits nothing.
        if (loggedIn == isLoggedIn_)
            return;
        isLoggedIn_ = loggedIn;
        emit isLoggedInChanged();
    });
    bag_ += d.userProvider->currentUserPublisher().subscribe(
        this, [this](const std::optional<Tarvik::User> &user) {
            // No user means not staff. The two comparisons are separate because a new user may
            // leave the staff flag as it was; when both change, currentUserChanged goes out while
            // showsDebugInfo_ still holds its old value, and its own signal follows.
            const bool staff = user && user->isEmployee(dependencies_.deployment.staffEmailDomain);
            if (user != currentUser_) {
                currentUser_ = user;
                emit currentUserChanged();
            }
            if (staff != showsDebugInfo_) {
                showsDebugInfo_ = staff;
                emit showsDebugInfoChanged();
            }
        });
    bag_ += d.userProvider->isRefreshingUserPublisher().subscribe(this, [this](const bool &refreshing) {
        if (refreshing == isRefreshingUser_)
            return;
        isRefreshingUser_ = refreshing;
        emit isRefreshingUserChanged();
    });
    // Haptics support and the suggestions flag are read once, matching their CONSTANT properties:
    // with no signal to announce a change, a later flag value does not reach this model.
    deviceSupportsHaptics_ = d.hapticEngine->deviceSupportsHaptics();
    canDisplaySuggestions_ = d.remoteFeatureFlagManager->boolFor(RemoteFeatureFlagKey::promptSuggestions);
    // The stored code goes through a preference and back, so the field holds an id of that type,
    // which languageIndex compares against the list.
    const VeliskLanguagePreference language =
        VeliskLanguagePreference::fromCode(d.settings->veliskLanguageCode());
    selectedVeliskLanguageCode_ = language.id();
    bag_ += d.powerStateObserver->state().publisher().subscribe(this, [this](const PowerState &state) {
        const bool conserve = state == PowerState::conservative;
        if (conserve == shouldConserveBattery_)
            return;
        shouldConserveBattery_ = conserve;
        emit shouldConserveBatteryChanged();
    });
}

// Falls back when there is no user or the user has no address; an address that is present but
// empty is returned as it is.
QString SettingsViewModel::emailText() const {
    if (currentUser_ && currentUser_->email)
        return *currentUser_->email;
    return QString::fromLatin1(missingEmailText);
}

void SettingsViewModel::setHapticsEnabled(bool enabled) {
    if (enabled != hapticsEnabled_) {
        hapticsEnabled_ = enabled;
        emit hapticsEnabledChanged();
    }
    // Stays outside the comparison because the sheet's copy can lag behind the store. If the copy
    // is true and the store has since become false, setting true emits nothing here but still
    // stores true.
    hapticsEnabledWritten(enabled);
}

void SettingsViewModel::setSelectedVeliskLanguageCode(const QString &code) {
    if (code != selectedVeliskLanguageCode_) {
        selectedVeliskLanguageCode_ = code;
        emit selectedVeliskLanguageCodeChanged();
    }
    languageWritten(code);
}

void SettingsViewModel::setSuggestionsEnabled(bool enabled) {
    if (enabled != suggestionsEnabled_) {
        suggestionsEnabled_ = enabled;
        emit suggestionsEnabledChanged();
    }
    suggestionsEnabledWritten(enabled);
}

void SettingsViewModel::setPreferredColorScheme(Settings::ColorSchemeSetting scheme) {
    if (scheme != preferredColorScheme_) {
        preferredColorScheme_ = scheme;
        emit preferredColorSchemeChanged();
    }
    colorSchemeWritten(scheme);
}

void SettingsViewModel::hapticsEnabledWritten(bool enabled) {
    dependencies_.track(AnalyticsEvent::settings(enabled ? SettingsEvent::enableHapticFeedback
                                                         : SettingsEvent::disableHapticFeedback),
                        std::nullopt);
    dependencies_.settings->setHapticsEnabled(enabled);
}

// The code is stored without being checked against the known languages; one that is not among them
// makes languageIndex return -1.
void SettingsViewModel::languageWritten(const QString &code) {
    dependencies_.track(AnalyticsEvent::settings(SettingsEvent::updateVeliskLanguage),
                        Analytics::AnalyticsProperties{{QStringLiteral("code"), code}});
    // "auto" is stored as such: a choice made, unlike nothing stored.
    dependencies_.settings->setVeliskLanguageCode(code);
}

void SettingsViewModel::suggestionsEnabledWritten(bool enabled) {
    dependencies_.track(AnalyticsEvent::settings(enabled ? SettingsEvent::enableSuggestions
                                                         : SettingsEvent::disableSuggestions),
                        std::nullopt);
    dependencies_.settings->setSuggestionsEnabled(enabled);
}

void SettingsViewModel::colorSchemeWritten(Settings::ColorSchemeSetting scheme) {
    dependencies_.track(
        AnalyticsEvent::settings(SettingsEvent::updateColorScheme),
        Analytics::AnalyticsProperties{{QStringLiteral("colorScheme"), Settings::rawValue(scheme)}});
    // The app's appearance follows the stored scheme, so the sheet turns with it at once.
    dependencies_.settings->setPreferredColorScheme(scheme);
}

// Searches by id and gives -1 when none matches, which leaves a picker without a selection.
int SettingsViewModel::languageIndex() const {
    const auto &all = languagePreferences();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].id() == selectedVeliskLanguageCode_)
            return int(i);
    return -1;
}

// An index outside the list, such as the -1 of an empty selection, is ignored: nothing is reported
// or stored.
void SettingsViewModel::setLanguageIndex(int index) {
    const auto &all = languagePreferences();
    if (index >= 0 && std::size_t(index) < all.size())
        setSelectedVeliskLanguageCode(all[std::size_t(index)].id());
}

QStringList SettingsViewModel::languageNames() const {
    QStringList names;
    for (const VeliskLanguagePreference &preference : languagePreferences())
        names << preference.displayName();
    return names;
}

// Reads the scheme from the table, whereas preferredColorSchemeIndex casts the enum to a number.
// The table's order must therefore match the enum's values, or the picker would show a different
// scheme from the one chosen.
void SettingsViewModel::setPreferredColorSchemeIndex(int index) {
    if (index >= 0 && std::size_t(index) < Settings::allColorSchemeSettings.size())
        setPreferredColorScheme(Settings::allColorSchemeSettings[std::size_t(index)]);
}

QStringList SettingsViewModel::colorSchemeNames() {
    QStringList names;
    for (const Settings::ColorSchemeSetting scheme : Settings::allColorSchemeSettings) {
        QString name = Settings::rawValue(scheme);
        // Capitalises the raw value for display, "dark" becoming "Dark". This needs every raw
        // value to be non-empty; the stored value itself keeps its lower case.
        name[0] = name[0].toUpper();
        names << name;
    }
    return names;
}

// Version 1.2 with build 34 gives "1.2 (34)"; with both missing, " ()" remains.
QString SettingsViewModel::versionText() const {
    return dependencies_.bundleVersion.value_or(QString()) + QStringLiteral(" (") +
           dependencies_.bundleBuildNumber.value_or(QString()) + QLatin1Char(')');
}

QString SettingsViewModel::colorSchemeIconName(bool dark) const {
    return Styleguide::colorSchemeIconName(preferredColorScheme_, dark);
}

bool SettingsViewModel::openPage(const QUrl &url) const {
    return dependencies_.linkPolicy->open(url);
}

// Either switch alone hides the choice, so both must be off for it to be offered.
bool SettingsViewModel::offersLanguageSelection() const {
    const auto &flags = *dependencies_.remoteFeatureFlagManager;
    return !flags.boolFor(RemoteFeatureFlagKey::veliskKillswitch) &&
           !flags.boolFor(RemoteFeatureFlagKey::disableVeliskLanguageSelection);
}

void SettingsViewModel::appeared() {
    dependencies_.track(AnalyticsEvent::navigation(Analytics::NavigationEvent::settings), std::nullopt);
    refreshUser();
}

// Asks the provider itself and not the mirrored field. The task gets its own copies of the
// provider pointer and the log and is static, so it never touches this model and may outlast it. A
// fetched user arrives through the constructor's subscription.
void SettingsViewModel::refreshUser() {
    if (dependencies_.userProvider->currentUser())
        return;
    Platform::spawn(refresh(dependencies_.userProvider, dependencies_.log));
}

void SettingsViewModel::logout() {
    Platform::spawn(signOut(dependencies_.auth));
}

// The new model is a child of this one and is deleted with it. A null result is not remembered as
// final, so the next read tries again.
DataControlsViewModel *SettingsViewModel::dataControlsViewModel() {
    if (!dataControlsViewModel_)
        dataControlsViewModel_ = makeOrNull(dependencies_.makeDataControls, this);
    return dataControlsViewModel_;
}

// Nothing is cached here: the owner passed in decides how long the debug model lives.
DebugViewModel *SettingsViewModel::makeDebugViewModel(QObject *owner) const {
    return makeOrNull(dependencies_.makeDebugViewModel, owner);
}

// The tasks never keep a session's service alive past their call, so one that ends with its
// session finds itself gone and stops.
QCoro::Task<void> SettingsViewModel::refresh(std::shared_ptr<Tarvik::UserProviderType> userProvider,
                                             Logging::Log log) {
    // Cancellation is an expected end and is dropped silently, so its handler must come before the
    // general one, which logs.
    try {
        co_await Platform::startThenRelease(userProvider, &Tarvik::UserProviderType::refreshCurrentUser);
    } catch (const Platform::CancelledError &) {
    } catch (const std::exception &error) {
        log.error(QStringLiteral("Unable to refresh current user"), error);
    }
}

// Taking the pointer by value keeps the service alive until logout has finished, even if the
// sheet's model is destroyed meanwhile.
QCoro::Task<void> SettingsViewModel::signOut(std::shared_ptr<Auth::Auth> auth) {
    co_await auth->logout();
}

} // namespace Vantrel
