#pragma once
// The view model of the root view: the app state's state mirrored on the main thread (repeats
// dropped), the colour scheme the user chose, and the view model of each screen that keeps one.
// Its first appearance starts the app state's lifecycle. Screens keep their view model while their
// state lasts, so that rebuilding a screen (a colour-scheme change, a repeated state) never loses
// what it shows: the login one for each entry into the logged-out state, the onboarding one until
// the state is next logged out or logged in, the logged-in one until the next logout. Main thread.
#include "Auth/Auth.h"
#include "Migrationsverket/MigrationRunner.h"
#include "Platform/Container/Container.h"
#include "Settings/SettingsManager.h"
#include "Tarvik/UserProvider.h"
#include "Vantrel/AppState.h"
#include "Vantrel/OnboardURLEvent.h"
#include "Vantrel/SharedServices.h"
#include "Vantrel/UI/Blocking/BlockingScreens.h"
#include "Vantrel/UI/Login/LoginViewModel.h"
#include "Vantrel/UI/Onboarding/OnboardingViewModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>

Q_MOC_INCLUDE("Vantrel/UI/Main/PageHostViewModel.h")

namespace Vantrel {

class PageHostViewModel;

class RootViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the app")
    Q_PROPERTY(Screen screen READ screen NOTIFY stateChanged)
    Q_PROPERTY(QString stateName READ stateName NOTIFY stateChanged)
    Q_PROPERTY(QString message READ message NOTIFY stateChanged)
    Q_PROPERTY(QString buttonTitle READ buttonTitle NOTIFY stateChanged)
    Q_PROPERTY(QUrl buttonUrl READ buttonUrl NOTIFY stateChanged)
    Q_PROPERTY(ColorScheme preferredColorScheme READ preferredColorScheme NOTIFY preferredColorSchemeChanged)
    Q_PROPERTY(Vantrel::LoginViewModel *loginViewModel READ loginViewModel NOTIFY screenViewModelsChanged)
    Q_PROPERTY(Vantrel::OnboardingViewModel *onboardingViewModel READ onboardingViewModel NOTIFY
                   screenViewModelsChanged)
    Q_PROPERTY(
        Vantrel::PageHostViewModel *pageHostViewModel READ pageHostViewModel NOTIFY screenViewModelsChanged)
    // What the outage, sunset and unsupported-country screens share.
    Q_PROPERTY(Vantrel::BlockingScreens *blockingScreens READ blockingScreens CONSTANT)

public:
    // One per AppState::State::Kind, in its order.
    enum Screen {
        Sunset,
        Failwhale,
        Launch,
        HealthCheck,
        UnsupportedCountry,
        LoggedOut,
        Onboarding,
        LoggedIn
    };
    Q_ENUM(Screen)
    // None follows the system.
    enum ColorScheme { None, Light, Dark };
    Q_ENUM(ColorScheme)

    struct Dependencies {
        std::shared_ptr<AppState> appState;
        std::shared_ptr<Settings::SettingsManager> settings;
        // Runs the pending migrations and stores the stamp.
        std::shared_ptr<Migrationsverket::MigrationRunner> migrations;
        // Each login screen's, the same for all of them.
        LoginViewModel::Dependencies login;
        // Each onboarding screen's.
        OnboardingViewModel::Dependencies onboarding;
        // The services of the current login: the page host of each login (its factory) and the
        // user at each logout. The root outlives the logins, so it reaches them as each one comes.
        Platform::WeakContainer loggedIn;
        // Navigation events of the launch and login screens.
        Tracker track;
        Logging::Log log;
        // Where the blocking screens' links go.
        std::shared_ptr<TVKMarkdown::LinkPolicy> linkPolicy;

        static Dependencies resolve(Platform::Container &container);
    };

    explicit RootViewModel(Dependencies dependencies, QObject *parent = nullptr);
    ~RootViewModel() override;

    const AppState::State &state() const { return state_; }
    Screen screen() const { return Screen(int(state_.kind)); }
    QString stateName() const { return Vantrel::stateName(state_.kind); }
    QString message() const { return state_.message.value_or(QString()); }
    QString buttonTitle() const { return state_.title.value_or(QString()); }
    QUrl buttonUrl() const { return state_.link.value_or(QUrl()); }
    ColorScheme preferredColorScheme() const { return preferredColorScheme_; }

    LoginViewModel *loginViewModel() const { return login_; }
    OnboardingViewModel *onboardingViewModel() const { return onboarding_; }
    PageHostViewModel *pageHostViewModel() const;
    BlockingScreens *blockingScreens() const { return blockingScreens_; }

    // The launch screen came on screen: follow the app state and start its lifecycle.
    Q_INVOKABLE void onAppear();
    // Each showing of the launch screen is a navigation event.
    Q_INVOKABLE void launchShown();
    // The outage screen's retry: one outage check; the app state decides what follows.
    Q_INVOKABLE void retryFailwhale();
    // Dropped when no onboarding screen was shown yet.
    void handleOnboardingURLEvent(OnboardURLEvent event);
    QCoro::Task<bool> checkForMigrations();

signals:
    void stateChanged();
    void preferredColorSchemeChanged();
    void screenViewModelsChanged();

private:
    void setState(const AppState::State &state);
    static QCoro::Task<void> refreshUserAfterLogout(std::shared_ptr<Tarvik::UserProviderType> userProvider,
                                                    Logging::Log log);

    Dependencies dependencies_;
    AppState::State state_ = AppState::State::of(AppState::State::Kind::ready);
    ColorScheme preferredColorScheme_ = None;
    QPointer<LoginViewModel> login_;
    QPointer<OnboardingViewModel> onboarding_;
    QPointer<PageHostViewModel> pageHost_;
    BlockingScreens *blockingScreens_;
    Platform::Subscription settingsChanges_;
    Platform::Subscription appState_;
};

} // namespace Vantrel
