/*
 * Runs the login screen's state: a timer rotates the greeting and the colour pairing, and a task
 * slot holds the current web login. login() starts runLogin with a generation number; runLogin
 * awaits the auth service and passes the outcome to finish(), which ignores it unless that
 * generation is still current. appear() shows the first greeting and starts the timer, so the
 * greeting is empty until then.
 */
#include "Vantrel/UI/Login/LoginViewModel.h"

#include "Auth/AuthError.h"
#include "Styleguide/BrandColors.h"
#include "Vantrel/UI/Login/LoginErrorMessages.h"

#include <QRandomGenerator>

namespace Vantrel {

// The order is the order shown, and the name returns at every fourth place (indexes 3, 7 and 11).
// advanceGreeting takes the length from the list, so entries can be added freely.
const QStringList LoginViewModel::greetings{
    QStringLiteral("Let’s create"),   QStringLiteral("Let’s brainstorm"),
    QStringLiteral("Let’s go"),       QStringLiteral("Vantrel"),
    QStringLiteral("Let’s explore"),  QStringLiteral("Let’s collaborate"),
    QStringLiteral("Let’s invent"),   QStringLiteral("Vantrel"),
    QStringLiteral("Let’s design"),   QStringLiteral("Let’s chit-chat"),
    QStringLiteral("Let’s discover"), QStringLiteral("Vantrel"),
};

LoginViewModel::Dependencies LoginViewModel::Dependencies::resolve(Platform::Container &container) {
    return {
        .auth = container.resolve(Auth::authKey),
        .track = *container.resolve(trackerKey),
        .pageToOpen = container.resolve(loginPageToOpenKey),
        .randomBelow = [](int bound) { return int(QRandomGenerator::global()->bounded(bound)); },
        .typing = TypingGreeting::Dependencies::resolve(container),
    };
}

// typing_ is built from dependencies_, not from the parameter, which has been moved from by then.
// This needs dependencies_ to stay declared before typing_.
LoginViewModel::LoginViewModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , dependencies_(std::move(dependencies))
    , typing_(new TypingGreeting(dependencies_.typing, QFont(), 0, this)) {
    // Qt's default coarse timer may be off by 5%, which at 2400 ms is 120 ms.
    clock_.setTimerType(Qt::PreciseTimer);
    clock_.setInterval(dependencies_.tickMilliseconds);
    connect(&clock_, &QTimer::timeout, this, &LoginViewModel::tick);
    if (dependencies_.pageToOpen)
        pageToOpenSubscription_ = dependencies_.pageToOpen->subscribe(this, [this](const QUrl &url) {
            // An empty URL encodes to an empty string, which clears the address.
            const QString address = QString::fromUtf8(url.toEncoded());
            if (address == pageToOpen_)
                return;
            pageToOpen_ = address;
            emit pageToOpenChanged();
        });
}

QColor LoginViewModel::background() const {
    // The sign is tested first, since -1 cast to std::size_t would be a huge index.
    return pairingIndex_ < 0 ? QColor()
                             : Styleguide::brandPairings[std::size_t(pairingIndex_)].pairing().background;
}

QColor LoginViewModel::foreground() const {
    return pairingIndex_ < 0 ? QColor(Qt::white)
                             : Styleguide::brandPairings[std::size_t(pairingIndex_)].pairing().foreground;
}

QString LoginViewModel::errorMessage() const {
    return loginErrorMessage(error_);
}

void LoginViewModel::appear() {
    dependencies_.track(Analytics::AnalyticsEvent::navigation(Analytics::NavigationEvent::login),
                        std::nullopt);
    advanceGreeting();
    // A QTimer with interval 0 fires on each pass of the event loop, so a period of 0 leaves the
    // clock stopped.
    if (dependencies_.tickMilliseconds > 0)
        clock_.start();
}

void LoginViewModel::tick() {
    advanceGreeting();
    // The draw may repeat the current pairing; the signal is sent all the same.
    pairingIndex_ = dependencies_.randomBelow(int(Styleguide::brandPairings.size()));
    emit pairingChanged();
}

void LoginViewModel::advanceGreeting() {
    if (currentGreeting_ < 0 || currentGreeting_ >= greetings.size())
        return;
    greeting_ = greetings.at(currentGreeting_);
    // Wraps at the end: with 12 greetings, index 11 is followed by 0.
    currentGreeting_ = (currentGreeting_ + 1) % int(greetings.size());
    emit greetingChanged();
}

void LoginViewModel::login(Connection connection) {
    // A second tap finds the flag already set, so it replaces the login without a signal.
    if (!isLoggingIn_) {
        isLoggingIn_ = true;
        emit isLoggingInChanged();
    }
    // One web login at a time: the one that still runs is given up first.
    login_.start([self = QPointer(this), auth = dependencies_.auth,
                  connection](std::stop_token stop, Platform::TaskSlot::Generation generation) {
        // The cast relies on both enums having the same order: Google is 1 in Connection and must
        // be 1 in Auth::LoginConnection.
        return runLogin(self, auth, Auth::LoginConnection(int(connection)), std::move(stop), generation);
    });
}

void LoginViewModel::cancel() {
    if (!isLoggingIn_)
        return;
    // The flag is cleared right after the cancel, so the screen is usable again without waiting
    // for the coroutine to end.
    login_.cancel();
    isLoggingIn_ = false;
    emit isLoggingInChanged();
}

void LoginViewModel::dismissError() {
    if (!showError_)
        return;
    // error_ is kept, so errorMessage still returns the same text while the alert closes.
    showError_ = false;
    emit errorChanged();
}

// Takes what it needs by value, so the login can outlive the view model; self is tested only after
// the await, when the object may be gone.
QCoro::Task<void> LoginViewModel::runLogin(QPointer<LoginViewModel> self, std::shared_ptr<Auth::Auth> auth,
                                           Auth::LoginConnection connection, std::stop_token stop,
                                           Platform::TaskSlot::Generation generation) {
    std::exception_ptr failure;
    try {
        co_await auth->login(connection, std::move(stop));
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        self->finish(generation, failure);
}

void LoginViewModel::finish(Platform::TaskSlot::Generation generation, std::exception_ptr failure) {
    // The end of a replaced login must not clear the flag of the one that took its place.
    if (!login_.isCurrent(generation))
        return;
    login_.finish(generation);
    isLoggingIn_ = false;
    emit isLoggingInChanged();
    if (!failure) {
        error_ = nullptr;
        return;
    }
    // Rethrown only to look at the kind: a cancelled login returns before the alert's state is
    // touched, anything else goes on to show it.
    try {
        std::rethrow_exception(failure);
    } catch (const Auth::AuthError &e) {
        if (e.kind() == Auth::AuthError::Kind::userCancelled)
            return;
    } catch (...) {
    }
    // Both fields are set before the signal, because errorChanged announces the flag and the
    // message together.
    error_ = failure;
    showError_ = true;
    emit errorChanged();
}

} // namespace Vantrel
