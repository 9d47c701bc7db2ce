/*
 * Runs one login at a time and turns its outcome into what the screen shows. logIn() raises the
 * busy flag and spawns runLogin(), which awaits the session and hands the result to finish().
 * cancel() only passes on the wish to stop, so the flag falls when the login itself ends.
 */
#include "Vantrel/StandIns/LoginViewModel.h"

#include "Auth/AuthError.h"
#include "Logging/Log.h"
#include "Platform/Async/Spawn.h"

namespace Vantrel {

LoginViewModel::LoginViewModel(std::shared_ptr<Auth::Auth> auth, std::function<void()> giveUp,
                               QObject *parent)
    : QObject(parent)
    , auth_(std::move(auth))
    , giveUp_(std::move(giveUp)) {}

void LoginViewModel::logIn() {
    if (isLoggingIn_)
        return;
    // Raised before the spawn, so that a login ending at once cannot have its finish() overwritten
    // by this line.
    isLoggingIn_ = true;
    failureMessage_.clear();
    emit changed();
    Platform::spawn(runLogin(this, auth_));
}

void LoginViewModel::cancel() {
    if (isLoggingIn_ && giveUp_)
        giveUp_();
}

void LoginViewModel::dismissFailure() {
    if (failureMessage_.isEmpty())
        return;
    failureMessage_.clear();
    emit changed();
}

// Static, with a guarded pointer, because the view model may be destroyed while the login waits.
QCoro::Task<void> LoginViewModel::runLogin(QPointer<LoginViewModel> self, std::shared_ptr<Auth::Auth> auth) {
    QString failure;
    try {
        co_await auth->login(Auth::LoginConnection::all);
    } catch (const Auth::AuthError &error) {
        // A cancel leaves the text empty, as a success does, so no alert appears.
        if (error.kind() != Auth::AuthError::Kind::userCancelled) {
            Logging::Log::main().error(QStringLiteral("Login failed"), error);
            failure = QStringLiteral("The login did not work. Please try again.");
        }
    } catch (const std::exception &error) {
        Logging::Log::main().error(QStringLiteral("Login failed"), error);
        failure = QStringLiteral("The login did not work. Please try again.");
    }
    if (self)
        self->finish(failure);
}

void LoginViewModel::finish(QString failureMessage) {
    isLoggingIn_ = false;
    failureMessage_ = std::move(failureMessage);
    emit changed();
}

} // namespace Vantrel
