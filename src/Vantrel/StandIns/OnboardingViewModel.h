#pragma once
// The onboarding screen until it exists: a signed-in account that has no user yet. Its links act
// on the session: the verification and post-onboarding links renew the credentials (the new token
// names the user once the account is ready), the sign-out link and the action sign out. Main thread.
#include "Auth/Auth.h"
#include "Vantrel/OnboardURLEvent.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace Vantrel {

class OnboardingViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the root view model")

public:
    explicit OnboardingViewModel(std::shared_ptr<Auth::Auth> auth, QObject *parent = nullptr);

    void handle(OnboardURLEvent event);
    Q_INVOKABLE void signOut();

private:
    static QCoro::Task<void> renew(std::shared_ptr<Auth::Auth> auth);
    static QCoro::Task<void> logout(std::shared_ptr<Auth::Auth> auth);

    std::shared_ptr<Auth::Auth> auth_;
};

} // namespace Vantrel
