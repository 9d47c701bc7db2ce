#pragma once
// The logged-in screen until the conversation screens exist: who is signed in (the e-mail address
// of the current user, fetched when the screen is made) and a sign-out action. Main thread.
#include "Auth/Auth.h"
#include "Tarvik/UserProvider.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace Vantrel {

class PageHostViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the root view model")
    Q_PROPERTY(QString email READ email NOTIFY emailChanged)
    Q_PROPERTY(bool isSigningOut READ isSigningOut NOTIFY isSigningOutChanged)

public:
    PageHostViewModel(std::shared_ptr<Auth::Auth> auth,
                      std::shared_ptr<Tarvik::UserProviderType> userProvider, QObject *parent = nullptr);

    // Empty until the user is known.
    QString email() const { return email_; }
    bool isSigningOut() const { return isSigningOut_; }

    Q_INVOKABLE void signOut();

signals:
    void emailChanged();
    void isSigningOutChanged();

private:
    static QCoro::Task<void> refresh(std::shared_ptr<Tarvik::UserProviderType> userProvider);
    static QCoro::Task<void> logout(std::shared_ptr<Auth::Auth> auth);

    std::shared_ptr<Auth::Auth> auth_;
    std::shared_ptr<Tarvik::UserProviderType> userProvider_;
    QString email_;
    bool isSigningOut_ = false;
    Platform::Subscription user_;
};

} // namespace Vantrel
