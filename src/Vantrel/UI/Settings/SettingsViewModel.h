#pragma once
// The settings sheet's model, made by the main screen's view model on the sheet's first showing and
// kept while that lives (so it dies with the login's page host). It mirrors the user (and whether
// the user is staff, which only shows the Debug row), the refresh and login state, haptics support
// and the power state; it holds the sheet's copies of four preferences, read once here, and reports
// every later write to analytics before it stores it, also when the value is unchanged. Main thread.
#include "Auth/Auth.h"
#include "Flagpole/FeatureFlagRegistrations.h"
#include "Logging/Log.h"
#include "Platform/Config/DeploymentConfig.h"
#include "Platform/Container/Container.h"
#include "Platform/Haptics/HapticEngineType.h"
#include "Platform/Reactive/Subscription.h"
#include "Settings/SettingsManager.h"
#include "Tarvik/UserProvider.h"
#include "Vantrel/Observers/PowerStateObserver.h"
#include "Vantrel/SharedServices.h"

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The screens it opens are named here only by type: their headers stay out of every includer's.
Q_MOC_INCLUDE("Vantrel/UI/Debug/DebugViewModel.h")
Q_MOC_INCLUDE("Vantrel/UI/Settings/DataControlsViewModel.h")

namespace Vantrel {

class DataControlsViewModel;
class DebugViewModel;

class SettingsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the main screen's view model")
    Q_PROPERTY(QString emailText READ emailText NOTIFY currentUserChanged)
    Q_PROPERTY(bool showsDebugInfo READ showsDebugInfo NOTIFY showsDebugInfoChanged)
    Q_PROPERTY(bool isRefreshingUser READ isRefreshingUser NOTIFY isRefreshingUserChanged)
    Q_PROPERTY(bool isLoggedIn READ isLoggedIn NOTIFY isLoggedInChanged)
    Q_PROPERTY(bool hapticsEnabled READ hapticsEnabled WRITE setHapticsEnabled NOTIFY hapticsEnabledChanged)
    Q_PROPERTY(bool deviceSupportsHaptics READ deviceSupportsHaptics CONSTANT)
    Q_PROPERTY(QString selectedVeliskLanguageCode READ selectedVeliskLanguageCode WRITE
                   setSelectedVeliskLanguageCode NOTIFY selectedVeliskLanguageCodeChanged)
    // The picker's view of the language: its index in languageNames and languageCodes.
    Q_PROPERTY(
        int languageIndex READ languageIndex WRITE setLanguageIndex NOTIFY selectedVeliskLanguageCodeChanged)
    Q_PROPERTY(QStringList languageNames READ languageNames CONSTANT)
    Q_PROPERTY(bool shouldConserveBattery READ shouldConserveBattery NOTIFY shouldConserveBatteryChanged)
    Q_PROPERTY(bool canDisplaySuggestions READ canDisplaySuggestions CONSTANT)
    Q_PROPERTY(bool suggestionsEnabled READ suggestionsEnabled WRITE setSuggestionsEnabled NOTIFY
                   suggestionsEnabledChanged)
    // The index of the scheme in colorSchemeNames (system, dark, light).
    Q_PROPERTY(int preferredColorScheme READ preferredColorSchemeIndex WRITE setPreferredColorSchemeIndex
                   NOTIFY preferredColorSchemeChanged)
    Q_PROPERTY(QStringList colorSchemeNames READ colorSchemeNames CONSTANT)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    Q_PROPERTY(QUrl helpCenterURL READ helpCenterURL CONSTANT)
    Q_PROPERTY(QUrl termsOfUseURL READ termsOfUseURL CONSTANT)
    Q_PROPERTY(QUrl privacyPolicyURL READ privacyPolicyURL CONSTANT)
    Q_PROPERTY(Vantrel::DataControlsViewModel *dataControlsViewModel READ dataControlsViewModel CONSTANT)

public:
    // Shown in the e-mail row when there is no address.
    static constexpr const char *missingEmailText = "Email missing!";

    struct Dependencies {
        std::shared_ptr<Auth::Auth> auth;
        std::shared_ptr<Platform::Haptics::HapticEngineType> hapticEngine;
        std::shared_ptr<Tarvik::UserProviderType> userProvider;
        std::shared_ptr<Settings::SettingsManager> settings;
        std::shared_ptr<Flagpole::RemoteFeatureFlagManager> remoteFeatureFlagManager;
        std::shared_ptr<PowerStateObserver> powerStateObserver;
        Platform::DeploymentConfig deployment;
        Tracker track;
        Logging::Log log;
        // Where the links it opens go.
        std::shared_ptr<TVKMarkdown::LinkPolicy> linkPolicy;
        // The app's version and build, as the build gives them.
        std::optional<QString> bundleVersion;
        std::optional<QString> bundleBuildNumber;
        std::function<DebugViewModel *(QObject *parent)> makeDebugViewModel;
        std::function<DataControlsViewModel *(QObject *parent)> makeDataControls;

        static Dependencies resolve(Platform::Container &container);
    };

    // Makes the settings' view model as a child of parent.
    using Factory = std::function<SettingsViewModel *(QObject *parent)>;

    explicit SettingsViewModel(Dependencies dependencies, QObject *parent = nullptr);

    const std::optional<Tarvik::User> &currentUser() const { return currentUser_; }
    QString emailText() const;
    bool showsDebugInfo() const { return showsDebugInfo_; }
    bool isRefreshingUser() const { return isRefreshingUser_; }
    bool isLoggedIn() const { return isLoggedIn_; }
    bool deviceSupportsHaptics() const { return deviceSupportsHaptics_; }
    bool shouldConserveBattery() const { return shouldConserveBattery_; }
    bool canDisplaySuggestions() const { return canDisplaySuggestions_; }

    // Each write is reported, then stored, also when the value is the one held.
    bool hapticsEnabled() const { return hapticsEnabled_; }
    void setHapticsEnabled(bool enabled);
    // "auto" or a language's two-letter code.
    QString selectedVeliskLanguageCode() const { return selectedVeliskLanguageCode_; }
    void setSelectedVeliskLanguageCode(const QString &code);
    bool suggestionsEnabled() const { return suggestionsEnabled_; }
    void setSuggestionsEnabled(bool enabled);
    Settings::ColorSchemeSetting preferredColorScheme() const { return preferredColorScheme_; }
    void setPreferredColorScheme(Settings::ColorSchemeSetting scheme);

    int languageIndex() const;
    void setLanguageIndex(int index);
    QStringList languageNames() const;
    int preferredColorSchemeIndex() const { return int(preferredColorScheme_); }
    void setPreferredColorSchemeIndex(int index);
    static QStringList colorSchemeNames();

    // The version, " (", the build and ")", a missing text taken as empty.
    QString versionText() const;
    QUrl helpCenterURL() const { return dependencies_.deployment.helpCenterURL; }
    QUrl termsOfUseURL() const { return dependencies_.deployment.termsOfUseURL; }
    QUrl privacyPolicyURL() const { return dependencies_.deployment.privacyPolicyURL; }

    // The colour-scheme row's symbol: the stored scheme's, or for the system's, the shown one's.
    Q_INVOKABLE QString colorSchemeIconName(bool dark) const;
    // Opens one of the maker's pages in the browser, through the app's link policy.
    Q_INVOKABLE bool openPage(const QUrl &url) const;
    // The one data controls model, made on the first read and kept.
    DataControlsViewModel *dataControlsViewModel();
    // Whether the Speech section shows: asked of the remote switches at each call.
    Q_INVOKABLE bool offersLanguageSelection() const;
    // The sheet came on screen: reported, and the user refreshed when none is known.
    Q_INVOKABLE void appeared();
    // Fetches the user when none is known; a failure is logged.
    Q_INVOKABLE void refreshUser();
    // Signs out at once; the signed-out state arrives through isLoggedIn.
    Q_INVOKABLE void logout();
    // A new model of the debug screen for each opening, as a child of owner (the opened page): unlike
    // the data controls, the debug screen keeps nothing from one opening to the next.
    Q_INVOKABLE Vantrel::DebugViewModel *makeDebugViewModel(QObject *owner) const;

signals:
    void currentUserChanged();
    void showsDebugInfoChanged();
    void isRefreshingUserChanged();
    void isLoggedInChanged();
    void hapticsEnabledChanged();
    void selectedVeliskLanguageCodeChanged();
    void shouldConserveBatteryChanged();
    void suggestionsEnabledChanged();
    void preferredColorSchemeChanged();

private:
    void hapticsEnabledWritten(bool enabled);
    void languageWritten(const QString &code);
    void suggestionsEnabledWritten(bool enabled);
    void colorSchemeWritten(Settings::ColorSchemeSetting scheme);
    static QCoro::Task<void> refresh(std::shared_ptr<Tarvik::UserProviderType> userProvider,
                                     Logging::Log log);
    static QCoro::Task<void> signOut(std::shared_ptr<Auth::Auth> auth);

    Dependencies dependencies_;
    std::optional<Tarvik::User> currentUser_;
    bool showsDebugInfo_ = false;
    bool isRefreshingUser_ = false;
    bool isLoggedIn_ = false;
    bool hapticsEnabled_ = false;
    bool deviceSupportsHaptics_ = false;
    QString selectedVeliskLanguageCode_;
    bool shouldConserveBattery_ = false;
    bool canDisplaySuggestions_ = false;
    bool suggestionsEnabled_ = false;
    Settings::ColorSchemeSetting preferredColorScheme_ = Settings::ColorSchemeSetting::system;
    DataControlsViewModel *dataControlsViewModel_ = nullptr;
    Platform::SubscriptionBag bag_;
};

inline constexpr Platform::Key<SettingsViewModel::Factory> settingsViewModelFactoryKey{
    "settingsViewModelFactory"};

} // namespace Vantrel
