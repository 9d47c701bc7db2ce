#pragma once
// The logged-out screen until the login screens exist: one "Log in" action that opens the identity
// service's own choice page (the `all` connection) in the browser, a way to give up while the page
// is open, and an alert when the login failed. The alert stays until the user dismisses it or the
// screen goes. Main thread.
#include "Auth/Auth.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace Vantrel {

class LoginViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the root view model")
    Q_PROPERTY(bool isLoggingIn READ isLoggingIn NOTIFY changed)
    Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY changed)

public:
    // giveUp: tells the login page's presenter that the user gave up (the login ends as cancelled).
    LoginViewModel(std::shared_ptr<Auth::Auth> auth, std::function<void()> giveUp, QObject *parent = nullptr);

    bool isLoggingIn() const { return isLoggingIn_; }
    // Empty unless the last login failed.
    QString failureMessage() const { return failureMessage_; }

    Q_INVOKABLE void logIn();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void dismissFailure();

signals:
    void changed();

private:
    static QCoro::Task<void> runLogin(QPointer<LoginViewModel> self, std::shared_ptr<Auth::Auth> auth);
    void finish(QString failureMessage);

    std::shared_ptr<Auth::Auth> auth_;
    std::function<void()> giveUp_;
    bool isLoggingIn_ = false;
    QString failureMessage_;
};

} // namespace Vantrel
