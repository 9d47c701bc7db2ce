#pragma once
// The login screen's model: the greeting that changes every 2.4 seconds over a brand colour pairing
// picked at random, the four connection buttons, and the alert of a failed login. One web login runs
// at a time: a second tap gives up the first (it ends silently, as cancelled), and Cancel gives up
// the one that runs. A login the user gave up is silent; any other failure shows the alert until it
// is dismissed. A successful login changes nothing here: the session publishes its state and the
// root view replaces the screen. Main thread.
#include "Auth/Auth.h"
#include "Platform/Async/TaskHandle.h"
#include "Platform/Container/Container.h"
#include "Platform/Reactive/SyncPublished.h"
#include "Vantrel/SharedServices.h"
#include "Vantrel/UI/TypingLabel/TypingGreeting.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace Vantrel {

class LoginViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the root view model")
    Q_PROPERTY(QString greeting READ greeting NOTIFY greetingChanged)
    // The hero label's greeting as it types.
    Q_PROPERTY(Vantrel::TypingGreeting *typing READ typing CONSTANT)
    // -1 for the screen's first pairing: the named colour BrandBackground under white.
    Q_PROPERTY(int pairingIndex READ pairingIndex NOTIFY pairingChanged)
    // The brand pairing's colours; the background is invalid for the first pairing.
    Q_PROPERTY(QColor background READ background NOTIFY pairingChanged)
    Q_PROPERTY(QColor foreground READ foreground NOTIFY pairingChanged)
    Q_PROPERTY(bool isLoggingIn READ isLoggingIn NOTIFY isLoggingInChanged)
    // The login page's address while the login waits on it and no browser could show it; empty
    // otherwise.
    Q_PROPERTY(QString pageToOpen READ pageToOpen NOTIFY pageToOpenChanged)
    Q_PROPERTY(bool showError READ showError NOTIFY errorChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorChanged)

public:
    // The session's connections, in Auth::LoginConnection's order.
    enum Connection { Apple, Google, Microsoft, Auth0, AccountCreation, All };
    Q_ENUM(Connection)

    struct Dependencies {
        std::shared_ptr<Auth::Auth> auth;
        Tracker track;
        std::shared_ptr<Platform::SyncPublished<QUrl>> pageToOpen;
        // A uniformly random number below the bound: the global generator's unless a test sets it.
        std::function<int(int bound)> randomBelow;
        // The greeting clock's period; a test sets 0 to drive the clock itself (tick()).
        int tickMilliseconds = 2400;
        TypingGreeting::Dependencies typing;

        static Dependencies resolve(Platform::Container &container);
    };

    static const QStringList greetings;

    explicit LoginViewModel(Dependencies dependencies, QObject *parent = nullptr);

    QString greeting() const { return greeting_; }
    TypingGreeting *typing() const { return typing_; }
    // The index of the next greeting.
    int currentGreeting() const { return currentGreeting_; }
    int pairingIndex() const { return pairingIndex_; }
    QColor background() const;
    QColor foreground() const;
    bool isLoggingIn() const { return isLoggingIn_; }
    QString pageToOpen() const { return pageToOpen_; }
    bool showError() const { return showError_; }
    QString errorMessage() const;
    std::exception_ptr error() const { return error_; }

    // The screen came on screen: tracks the navigation event, shows the next greeting (the colours
    // stay) and starts the greeting clock.
    Q_INVOKABLE void appear();
    // One tick of the greeting clock: the next greeting, then a random pairing.
    void tick();
    // Starts a web login with the connection, giving up one that still runs.
    Q_INVOKABLE void login(Vantrel::LoginViewModel::Connection connection);
    // Gives up the running login; it ends silently.
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void dismissError();

signals:
    void greetingChanged();
    void pairingChanged();
    void isLoggingInChanged();
    void pageToOpenChanged();
    void errorChanged();

private:
    static QCoro::Task<void> runLogin(QPointer<LoginViewModel> self, std::shared_ptr<Auth::Auth> auth,
                                      Auth::LoginConnection connection, std::stop_token stop,
                                      Platform::TaskSlot::Generation generation);
    void advanceGreeting();
    void finish(Platform::TaskSlot::Generation generation, std::exception_ptr failure);

    Dependencies dependencies_;
    QTimer clock_;
    QString greeting_;
    TypingGreeting *typing_;
    int currentGreeting_ = 0;
    int pairingIndex_ = -1;
    // Only the current login's end reaches the screen.
    Platform::TaskSlot login_;
    bool isLoggingIn_ = false;
    QString pageToOpen_;
    Platform::Subscription pageToOpenSubscription_;
    std::exception_ptr error_;
    bool showError_ = false;
};

} // namespace Vantrel
