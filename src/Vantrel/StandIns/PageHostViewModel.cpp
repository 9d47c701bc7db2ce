/*
 * Keeps the current user's e-mail address for the screen and starts the sign-out. The constructor
 * subscribes to the user provider and then spawns a refresh; the address changes only through the
 * subscription, never from the refresh directly.
 */
#include "Vantrel/StandIns/PageHostViewModel.h"

#include "Logging/Log.h"
#include "Platform/Async/Spawn.h"

namespace Vantrel {

PageHostViewModel::PageHostViewModel(std::shared_ptr<Auth::Auth> auth,
                                     std::shared_ptr<Tarvik::UserProviderType> userProvider, QObject *parent)
    : QObject(parent)
    , auth_(std::move(auth))
    , userProvider_(std::move(userProvider)) {
    user_ = userProvider_->currentUserPublisher().subscribe(
        this, [this](const std::optional<Tarvik::User> &user) {
            const QString email = user ? user->email.value_or(QString()) : QString();
            // No user and a user without an address both count as empty, so going from one to the
            // other emits nothing.
            if (email == email_)
                return;
            email_ = email;
            emit emailChanged();
        });
    Platform::spawn(refresh(userProvider_));
}

void PageHostViewModel::signOut() {
    if (isSigningOut_)
        return;
    // Nothing in this class lowers the flag again, so one instance starts at most one sign-out.
    isSigningOut_ = true;
    emit isSigningOutChanged();
    Platform::spawn(logout(auth_));
}

QCoro::Task<void> PageHostViewModel::refresh(std::shared_ptr<Tarvik::UserProviderType> userProvider) {
    try {
        co_await userProvider->refreshCurrentUser();
    } catch (const std::exception &error) {
        Logging::Log::main().error(QStringLiteral("Unable to fetch the current user"), error);
    }
}

QCoro::Task<void> PageHostViewModel::logout(std::shared_ptr<Auth::Auth> auth) {
    co_await auth->logout();
}

} // namespace Vantrel
