/*
 * Turns the app state into the view models of the screens on show. After onAppear, each distinct
 * state goes through setState, which makes the login, onboarding or logged-in view model that the
 * state needs, drops those it rules out, and then signals. The color scheme runs apart from this,
 * on a settings subscription made in the constructor. Onboarding links and the failwhale retry are
 * passed on to the objects that handle them.
 */
#include "Vantrel/RootViewModel.h"

#include "Platform/Async/Spawn.h"
#include "Tarvik/DomainServices.h"
#include "Vantrel/DropLater.h"
#include "Vantrel/SharedServices.h"
#include "Vantrel/UI/Main/PageHostViewModel.h"

namespace Vantrel {

using Kind = AppState::State::Kind;

namespace {

RootViewModel::ColorScheme colorSchemeFor(Settings::ColorSchemeSetting setting) {
    switch (setting) {
    case Settings::ColorSchemeSetting::system:
        return RootViewModel::None;
    case Settings::ColorSchemeSetting::dark:
        return RootViewModel::Dark;
    case Settings::ColorSchemeSetting::light:
        return RootViewModel::Light;
    }
    // Reached only by a value outside the enumerators, which then follows the system.
    return RootViewModel::None;
}

} // namespace

// The login and onboarding dependencies are resolved once and reused for each new view model. The
// logged-in side gets a weak container instead, so that its services are resolved when a login is
// there and belong to that login.
RootViewModel::Dependencies RootViewModel::Dependencies::resolve(Platform::Container &container) {
    return {
        .appState = container.resolve(appStateKey),
        .settings = container.resolve(Settings::settingsKey),
        .migrations = container.resolve(migrationRunnerKey),
        .login = LoginViewModel::Dependencies::resolve(container),
        .onboarding = OnboardingViewModel::Dependencies::resolve(container),
        .loggedIn = container.weak(),
        .track = *container.resolve(trackerKey),
        .log = *container.resolve(logKey),
        .linkPolicy = container.resolve(linkPolicyKey),
    };
}

RootViewModel::RootViewModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , dependencies_(std::move(dependencies))
    , blockingScreens_(new BlockingScreens(dependencies_.track, dependencies_.linkPolicy, this)) {
    dependencies_.log.debug(QStringLiteral("Hello!"));
    // A change arrives without saying which setting it concerns, so the scheme is read again and
    // compared; changing some other setting emits nothing.
    settingsChanges_ =
        dependencies_.settings->changePublisher().subscribe(this, [this](const std::monostate &) {
            const ColorScheme scheme = colorSchemeFor(dependencies_.settings->preferredColorScheme());
            if (scheme == preferredColorScheme_)
                return;
            preferredColorScheme_ = scheme;
            emit preferredColorSchemeChanged();
        });
}

RootViewModel::~RootViewModel() {
    dependencies_.log.debug(QStringLiteral("Goodbye!"));
}

PageHostViewModel *RootViewModel::pageHostViewModel() const {
    return pageHost_;
}

void RootViewModel::onAppear() {
    // Subscribed before beginLifecycle, so that the states it brings about reach setState.
    appState_ = dependencies_.appState->statePublisher().removeDuplicates().subscribe(
        this, [this](const AppState::State &state) {
            try {
                setState(state);
            } catch (const Platform::ContainerError &error) {
                // The logins' services went with the container (the app's end): nothing to show.
                dependencies_.log.error(QStringLiteral("No services for the app's state"), error);
            }
        });
    dependencies_.appState->beginLifecycle();
}

void RootViewModel::launchShown() {
    dependencies_.track(Analytics::AnalyticsEvent::navigation(Analytics::NavigationEvent::launch),
                        std::nullopt);
}

void RootViewModel::retryFailwhale() {
    dependencies_.appState->retryFailwhale();
}

void RootViewModel::handleOnboardingURLEvent(OnboardURLEvent event) {
    // A link that arrives while there is no onboarding view model is dropped.
    if (onboarding_)
        onboarding_->handle(event);
}

QCoro::Task<bool> RootViewModel::checkForMigrations() {
    return dependencies_.migrations->run();
}

void RootViewModel::setState(const AppState::State &state) {
    const Kind previous = state_.kind;
    state_ = state;
    bool viewModelsChanged = false;
    switch (state.kind) {
    case Kind::loggedOut:
        // A second loggedOut state in a row keeps the existing login view model.
        if (previous != Kind::loggedOut) {
            dropLater(login_);
            login_ = new LoginViewModel(dependencies_.login, this);
            viewModelsChanged = true;
        }
        if (onboarding_ || pageHost_) {
            dropLater(onboarding_);
            // The next login gets a new logged-in screen and with it a new conversation screen.
            dropLater(pageHost_);
            viewModelsChanged = true;
        }
        Platform::spawn(refreshUserAfterLogout(dependencies_.loggedIn.resolve(Tarvik::userProviderKey),
                                               dependencies_.log));
        break;
    case Kind::onboarding:
        if (!onboarding_) {
            onboarding_ = new OnboardingViewModel(dependencies_.onboarding, this);
            viewModelsChanged = true;
        }
        break;
    case Kind::loggedIn:
        if (onboarding_) {
            dropLater(onboarding_);
            viewModelsChanged = true;
        }
        // Later loggedIn states reuse the page host; only loggedOut drops it.
        if (!pageHost_) {
            pageHost_ = (*dependencies_.loggedIn.resolve(pageHostFactoryKey))(this);
            viewModelsChanged = true;
        }
        break;
    // Other kinds keep the onboarding and logged-in view models, so a loggedIn state that follows
    // finds pageHost_ as it was. The login view model is dropped below and made anew on the return
    // to loggedOut.
    default:
        break;
    }
    if (state.kind != Kind::loggedOut && login_) {
        dropLater(login_);
        viewModelsChanged = true;
    }
    // Emitted before stateChanged, so that listeners to the new state find its view models in
    // place.
    if (viewModelsChanged)
        emit screenViewModelsChanged();
    emit stateChanged();
}

QCoro::Task<void>
RootViewModel::refreshUserAfterLogout(std::shared_ptr<Tarvik::UserProviderType> userProvider,
                                      Logging::Log log) {
    // The task is spawned with no caller awaiting it, so its errors are caught and logged here.
    // Both parameters are taken by value, so the coroutine owns them across the co_await even if
    // the view model is gone.
    try {
        co_await userProvider->refreshCurrentUser();
    } catch (const std::exception &error) {
        log.error(QStringLiteral("Unable to refresh current user on logout"), error);
    }
}

} // namespace Vantrel
