/*
 * Maps each changed token to a state with its texts, and opens or closes the onboarding page to
 * match. Tokens come in through the auth subscription, links through handle() and the user's
 * choices through the invokable methods. A link that renews the credentials does not set the state
 * itself: the new token comes back through the subscription to updateContent().
 */
#include "Vantrel/UI/Onboarding/OnboardingViewModel.h"

#include "Platform/Async/Spawn.h"

namespace Vantrel {

OnboardingViewModel::Dependencies OnboardingViewModel::Dependencies::resolve(Platform::Container &container) {
    return {
        .auth = container.resolve(Auth::authKey),
        .webPages = container.resolve(webPagePresenterKey),
        .config = *container.resolve(onboardingConfigKey),
        .track = *container.resolve(trackerKey),
        .log = *container.resolve(logKey),
    };
}

OnboardingViewModel::OnboardingViewModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , dependencies_(std::move(dependencies)) {
    // Gives the screen texts before any token is delivered; state_ is still the generic waiting
    // state, so this opens no page.
    updateContent(state_);
    // Repeats are dropped on the token, not on the state: a new token that gives the same state
    // sets the texts again (and opens no second page).
    authSubscriber_ = dependencies_.auth->authStatePublisher()
                          .map([](const std::optional<Auth::AuthState> &state) {
                              // No auth state becomes an empty token, which onboardState() turns
                              // into the error state.
                              return state ? state->token() : std::optional<QString>();
                          })
                          .removeDuplicates()
                          .subscribe(this, [this](const std::optional<QString> &token) {
                              updateContent(onboardState(token, dependencies_.config.claims));
                          });
}

OnboardingViewModel::~OnboardingViewModel() {
    dismissPage();
}

void OnboardingViewModel::handle(OnboardURLEvent event) {
    // The guarded pointer lets the model be destroyed before the later turn; auth and log are
    // captured apart from it because run() needs them across an await.
    Platform::spawnLater([self = QPointer(this), auth = dependencies_.auth, event, log = dependencies_.log] {
        return run(self, auth, event, log);
    });
}

void OnboardingViewModel::updateContent(const OnboardState &state) {
    const QString verifyTitle = QStringLiteral("Verify your email");
    QString title;
    QString text;
    QString address;
    bool open = false;
    switch (state.kind) {
    case OnboardState::Case::waitingForEmailVerification:
        title = verifyTitle;
        text = QStringLiteral("Tap on the link we sent to");
        address = state.text;
        break;
    case OnboardState::Case::error:
        title = state.text;
        // Of the four states only this one closes the page; the waiting states leave an open one
        // up.
        dismissPage();
        break;
    case OnboardState::Case::genericWaitingForEmailVerification:
        title = verifyTitle;
        text = QStringLiteral("Please check your email to get started.");
        break;
    case OnboardState::Case::onboardWebview:
        title = QStringLiteral("Complete the onboarding");
        text = QStringLiteral(
            "We need additional information to set up your account. Fill in the form to continue.");
        // True only on entering the state, so it must be read before state_ is overwritten below.
        // Going from waiting to onboardWebview opens the page; a renewed token that gives
        // onboardWebview again does not, so a page the user cancelled stays closed.
        open = state_.kind != OnboardState::Case::onboardWebview;
        break;
    }
    contentTitle_ = title;
    contentText_ = text;
    contentAddress_ = address;
    // Stored before the signal, so that a handler reading state() finds the one the new texts
    // belong to.
    state_ = state;
    emit contentChanged();
    if (open)
        continueOnboarding();
}

void OnboardingViewModel::signOut() {
    Platform::spawn(logout(dependencies_.auth));
}

// The model may be destroyed between the post and the call, hence the guarded pointer.
void OnboardingViewModel::continueOnboarding() {
    Platform::postToMain([self = QPointer(this)] {
        if (self)
            self->openOnboardingPage();
    });
}

// Whether a page is shown is asked at the moment of opening, not when the call was posted, so a
// page that came up in between is not presented again.
void OnboardingViewModel::openOnboardingPage() {
    const auto &pages = dependencies_.webPages;
    if (!pages || pages->isPresented())
        return;
    pages->present(dependencies_.config.page);
}

void OnboardingViewModel::screenShown() {
    dependencies_.track(Analytics::AnalyticsEvent::navigation(Analytics::NavigationEvent::onboarding),
                        std::nullopt);
}

void OnboardingViewModel::verifiedChosen() {
    dependencies_.track(
        Analytics::AnalyticsEvent::onboarding(Analytics::OnboardingEvent::emailVerificationRetry),
        std::nullopt);
    continueOnboarding();
}

void OnboardingViewModel::signOutChosen() {
    dependencies_.track(
        Analytics::AnalyticsEvent::onboarding(Analytics::OnboardingEvent::emailVerificationSignOut),
        std::nullopt);
    signOut();
}

// Does nothing without a presenter or a shown page, so callers need no check of their own.
void OnboardingViewModel::dismissPage() {
    if (dependencies_.webPages && dependencies_.webPages->isPresented())
        dependencies_.webPages->dismiss();
}

// Static, with its arguments taken by value: the coroutine frame owns them and does not depend on
// the model or on the lambda that started it.
QCoro::Task<void> OnboardingViewModel::run(QPointer<OnboardingViewModel> self,
                                           std::shared_ptr<Auth::Auth> auth, OnboardURLEvent event,
                                           Logging::Log log) {
    // If the model went before this turn, the link is dropped, a sign-out link included.
    if (!self)
        co_return;
    switch (event) {
    case OnboardURLEvent::emailVerify:
        // The current token already says the address is verified, so the page opens without a
        // renewal; in any other state the link goes on to the renewal below.
        if (self->state_.kind == OnboardState::Case::onboardWebview) {
            self->openOnboardingPage();
            co_return;
        }
        break;
    case OnboardURLEvent::authSignOut:
        // Closed before the await, after which the model may no longer exist.
        self->dismissPage();
        co_await auth->logout();
        co_return;
    case OnboardURLEvent::authExtCallback:
        break;
    }
    try {
        // The renewed token arrives through the session's state and sets the next state.
        co_await auth->forceRenewCredentials();
    } catch (const std::exception &error) {
        log.error(QStringLiteral("Failed to handle onboard event ") + caseName(event), error);
        co_return;
    }
    // Tested again because the model may have gone during the renewal. A failed renewal returned
    // above, so the page then stays open.
    if (self && event == OnboardURLEvent::authExtCallback)
        self->dismissPage();
}

// The parameter keeps auth alive until the logout ends, even if the model is destroyed first.
QCoro::Task<void> OnboardingViewModel::logout(std::shared_ptr<Auth::Auth> auth) {
    co_await auth->logout();
}

} // namespace Vantrel
