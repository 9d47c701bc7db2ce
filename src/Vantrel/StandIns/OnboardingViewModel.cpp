/*
 * Turns onboarding link events into calls on the session: two of them renew the credentials, and
 * the third signs out by the same path as the screen's own action.
 */
#include "Vantrel/StandIns/OnboardingViewModel.h"

#include "Logging/Log.h"
#include "Platform/Async/Spawn.h"

namespace Vantrel {

OnboardingViewModel::OnboardingViewModel(std::shared_ptr<Auth::Auth> auth, QObject *parent)
    : QObject(parent)
    , auth_(std::move(auth)) {}

void OnboardingViewModel::handle(OnboardURLEvent event) {
    switch (event) {
    case OnboardURLEvent::emailVerify:
    case OnboardURLEvent::authExtCallback:
        Platform::spawn(renew(auth_));
        return;
    case OnboardURLEvent::authSignOut:
        signOut();
        return;
    }
}

void OnboardingViewModel::signOut() {
    Platform::spawn(logout(auth_));
}

// Has its own hold on the session, so the renewal can go on after the screen has gone. A failure
// ends in the log and does not reach the screen.
QCoro::Task<void> OnboardingViewModel::renew(std::shared_ptr<Auth::Auth> auth) {
    try {
        co_await auth->forceRenewCredentials();
    } catch (const std::exception &error) {
        Logging::Log::main().error(QStringLiteral("Unable to renew the credentials after onboarding"), error);
    }
}

QCoro::Task<void> OnboardingViewModel::logout(std::shared_ptr<Auth::Auth> auth) {
    co_await auth->logout();
}

} // namespace Vantrel
