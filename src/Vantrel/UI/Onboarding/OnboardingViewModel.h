#pragma once
// The onboarding screen's model: a signed-in account whose token names no user yet. Each new access
// token (a repeat of the same token changes nothing) gives a state and with it the screen's texts;
// once the address is verified the onboarding page opens by itself. The links of the verification
// e-mail and of the page renew the credentials or sign out; the app's state machine, not this model,
// decides that onboarding is over (a renewed token naming a user). One page at a time: Cancel closes
// it and keeps the state, "I've verified my email" opens it again. The address is published on its
// own and shown as plain text: it comes from outside and is never read as markup. Main thread.
#include "Auth/Auth.h"
#include "Platform/Container/Container.h"
#include "Platform/Web/WebPagePresenter.h"
#include "Vantrel/OnboardURLEvent.h"
#include "Vantrel/SharedServices.h"
#include "Vantrel/UI/Onboarding/OnboardState.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace Vantrel {

// Where onboarding looks: the page and the names of the token's claims (from the deployment).
struct OnboardingConfig {
    QUrl page;
    OnboardClaimNames claims;
};

inline constexpr Platform::Key<OnboardingConfig> onboardingConfigKey{"onboardingConfig"};
// Shows the onboarding page; the app's in-app browser. Tests register a fake.
inline constexpr Platform::Key<Platform::WebPagePresenter> webPagePresenterKey{"webPagePresenter"};

class OnboardingViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the root view model")
    Q_PROPERTY(QString contentTitle READ contentTitle NOTIFY contentChanged)
    Q_PROPERTY(QString contentText READ contentText NOTIFY contentChanged)
    // The address the verification link went to, shown bold under the text; empty when unknown.
    Q_PROPERTY(QString contentAddress READ contentAddress NOTIFY contentChanged)

public:
    struct Dependencies {
        std::shared_ptr<Auth::Auth> auth;
        // Absent where no page can be shown: the page then never opens.
        std::shared_ptr<Platform::WebPagePresenter> webPages;
        OnboardingConfig config;
        Tracker track;
        Logging::Log log;

        static Dependencies resolve(Platform::Container &container);
    };

    explicit OnboardingViewModel(Dependencies dependencies, QObject *parent = nullptr);
    // The page leaves with the screen.
    ~OnboardingViewModel() override;

    QString contentTitle() const { return contentTitle_; }
    QString contentText() const { return contentText_; }
    QString contentAddress() const { return contentAddress_; }
    const OnboardState &state() const { return state_; }

    // A link of the verification e-mail or of the page; the work runs on a later turn.
    void handle(OnboardURLEvent event);
    // Sets the texts of state and its side effects (closing or opening the page), then keeps it.
    void updateContent(const OnboardState &state);
    // Logs out; the page, if any, goes with the screen.
    void signOut();
    // Opens the onboarding page on a later turn.
    void continueOnboarding();
    // Shows the page unless it is shown already.
    void openOnboardingPage();

    // The screen's events, each tracked before it acts.
    Q_INVOKABLE void screenShown();
    Q_INVOKABLE void verifiedChosen();
    Q_INVOKABLE void signOutChosen();

signals:
    void contentChanged();

private:
    void dismissPage();
    static QCoro::Task<void> run(QPointer<OnboardingViewModel> self, std::shared_ptr<Auth::Auth> auth,
                                 OnboardURLEvent event, Logging::Log log);
    static QCoro::Task<void> logout(std::shared_ptr<Auth::Auth> auth);

    Dependencies dependencies_;
    QString contentTitle_;
    QString contentText_;
    QString contentAddress_;
    OnboardState state_ = OnboardState::genericWaitingForEmailVerification();
    Platform::Subscription authSubscriber_;
};

} // namespace Vantrel
