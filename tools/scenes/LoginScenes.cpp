/*
 * Builds login view models whose outcome is fixed beforehand by a scripted session: a login either
 * stays pending or throws a refusal. Each scene method goes through make, which fills a container
 * with that session, quiet services and a manual clock, then resolves the model's dependencies
 * from it. Models that show a login in progress or refused have login called on them before they
 * are returned. All models of one instance share the clock, so advance moves the greetings of each
 * of them.
 */
#include "LoginScenes.h"

#include "Auth/AuthError.h"
#include "Platform/Async/Wakeup.h"
#include "Platform/Identity/IdentityError.h"
#include "Support/SilentTypingHaptics.h"

#include <QCoreApplication>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VantrelPlugin)

namespace {

// Logins wait for ever, or fail at once as a web login the service refused.
class SceneSession final : public Auth::AuthType {
public:
    explicit SceneSession(bool refuses)
        : refuses_(refuses) {}

    Platform::Publisher<std::optional<Auth::AuthState>> authStatePublisher() const override {
        return state_.publisher();
    }
    QCoro::Task<void> setRefreshToken(QString) override { co_return; }
    QCoro::Task<std::optional<QString>> refreshToken() override { co_return std::nullopt; }
    QCoro::Task<QString> token() override { co_return QString(); }
    QCoro::Task<QString> login(Auth::LoginConnection, std::stop_token stop) override {
        return refuses_ ? refused() : waiting(std::move(stop));
    }
    QCoro::Task<void> logout() override { co_return; }
    QCoro::Task<void> reset() override { co_return; }
    QCoro::Task<void> forceRenewCredentials() override { co_return; }

private:
    // The co_return after the throw is never reached, but it makes this function a coroutine.
    // Without it the exception would leave the call itself instead of being kept in the task and
    // raised where the task is awaited.
    static QCoro::Task<QString> refused() {
        throw Auth::AuthError(
            Auth::AuthError::Kind::webAuthFailed,
            std::make_exception_ptr(Platform::IdentityError(Platform::IdentityError::Kind::authorizeFailed,
                                                            QStringLiteral("unauthorized_client"))));
        co_return QString();
    }
    static QCoro::Task<QString> waiting(std::stop_token stop) {
        // The wakeup is a temporary that no one else is handed here, so nothing in this class can
        // wake it; the stop token is the one way in from outside. The temporary lives until the
        // co_await expression is done.
        co_await Platform::Wakeup::make()->wait(std::move(stop));
        co_return QString();
    }

    bool refuses_;
    Platform::Published<std::optional<Auth::AuthState>> state_{std::nullopt};
};

} // namespace

LoginScenes::LoginScenes() = default;

Vantrel::LoginViewModel *LoginScenes::make(std::shared_ptr<Auth::Auth> auth, int pairing,
                                           const QUrl &pageToOpen) {
    // This container is gone when make returns, while the model lives on as a child of this
    // object, so the dependencies have to carry what they need with them.
    Platform::Container services;
    services.override(Auth::authKey, std::move(auth));
    services.override(Vantrel::loginPageToOpenKey,
                      std::make_shared<Platform::SyncPublished<QUrl>>(pageToOpen));
    services.override(Vantrel::trackerKey,
                      std::make_shared<Vantrel::Tracker>([](const auto &, const auto &) {}));
    services.override(Vantrel::clockKey, clock_);
    services.override(Vantrel::typingHapticsKey, TestSupport::silentTypingHaptics());
    auto dependencies = Vantrel::LoginViewModel::Dependencies::resolve(services);
    // The pairing the scene asks for; the clock stays still, so that the picture shows that state.
    dependencies.randomBelow = [pairing](int bound) { return pairing % bound; };
    // With the model's own ticking off, a scene moves to the next greeting by calling tick itself,
    // as nextGreeting and refused do.
    dependencies.tickMilliseconds = 0;
    return new Vantrel::LoginViewModel(std::move(dependencies), this);
}

void LoginScenes::advance(int milliseconds) {
    // A millisecond at a time: each step of a greeting's run sleeps again on waking.
    for (int i = 0; i < milliseconds; ++i) {
        clock_->advance(std::chrono::milliseconds(1));
        // Lets the woken step run and set its next sleep before the clock moves again;
        // advance(300) thus makes 300 rounds of the event loop.
        QCoreApplication::processEvents();
    }
}

Vantrel::LoginViewModel *LoginScenes::firstShown() {
    return make(std::make_shared<Auth::Auth>(std::make_shared<SceneSession>(false)), 0);
}

Vantrel::LoginViewModel *LoginScenes::inBrowser() {
    Vantrel::LoginViewModel *model = firstShown();
    model->login(Vantrel::LoginViewModel::Google);
    return model;
}

Vantrel::LoginViewModel *LoginScenes::withoutBrowser() {
    // Differs from inBrowser in the page address, which is published before the model exists, so
    // it is already there when the login starts and stays pending.
    Vantrel::LoginViewModel *model =
        make(std::make_shared<Auth::Auth>(std::make_shared<SceneSession>(false)), 0,
             QUrl(QStringLiteral(
                 "http://127.0.0.1:47110/authorize?response_type=code&client_id="
                 "VantrelLocalEmulatorClient000001&redirect_uri=http%3A%2F%2F127.0.0.1%3A52011%2F"
                 "callback&scope=openid%20profile%20email%20offline_access&code_challenge="
                 "q1cWnW3kM0t5ZkTqVb8sLr4YxP0aHn2dEf6gJi9kLm0&code_challenge_method=S256&state=Xy7Kp2")));
    model->login(Vantrel::LoginViewModel::All);
    return model;
}

Vantrel::LoginViewModel *LoginScenes::refused(int pairing) {
    Vantrel::LoginViewModel *model =
        make(std::make_shared<Auth::Auth>(std::make_shared<SceneSession>(true)), pairing);
    // The tick comes before the login, so that the refusal lands on the pairing the scene chose.
    // An index past the end wraps: 7 with a bound of 5 gives 2.
    model->tick();
    model->login(Vantrel::LoginViewModel::All);
    return model;
}
