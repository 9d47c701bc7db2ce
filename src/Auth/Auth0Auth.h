#pragma once
// The sign-in session on the identity service, over our OAuth 2.0 / OpenID Connect client: the
// credentials live only in the keychain, token() hands out an access token valid for at least a
// minute (renewing it first when needed), login runs in the system browser with a loopback
// callback, logout revokes the refresh token and ends the service's own session.
//
// An actor on the main thread: each operation runs on it, and one that waits (browser, network,
// keychain) lets others run meanwhile. Renewals are shared (see Platform::CredentialsManager), so
// concurrent token() calls spend one refresh token once. When the service refuses the refresh token
// for good the credentials are removed and noToken is published, so the app shows the login instead
// of failing every request. Tokens never reach a log, an error text or an analytics property.
#include "Analytics/AnalyticsEvent.h"
#include "Analytics/AnalyticsProperties.h"
#include "Auth/AuthType.h"
#include "Logging/Log.h"
#include "Platform/Async/Clock.h"
#include "Platform/Config/DeploymentConfig.h"
#include "Platform/Identity/CredentialsManager.h"
#include "Platform/Identity/WebAuth.h"
#include "Toolbelt/MainActorPublished.h"

#include <functional>
#include <memory>

namespace Auth {

class Auth0Auth final : public AuthType, public std::enable_shared_from_this<Auth0Auth> {
public:
    using Tracker = std::function<void(const Analytics::AnalyticsEvent &,
                                       const std::optional<Analytics::AnalyticsProperties> &)>;

    struct Dependencies {
        // identityOrigin, clientId and audience.
        Platform::DeploymentConfig config;
        // The installation's id (SharedDeviceConfig's), a parameter of every login.
        QString deviceId;
        // The credentials' keychain (makeKeychain in the app).
        std::shared_ptr<Platform::SecureStore> keychain;
        std::shared_ptr<Platform::LoginPresenter> presenter;
        std::shared_ptr<Platform::Clock> clock = std::make_shared<Platform::SystemClock>();
        // Default: the category logger "auth".
        std::optional<Logging::Log> log;
        // Where its product events go; empty: nowhere (registerAuth gives the container's tracker).
        Tracker track;
    };

    // Service "auth" in the shared access group.
    static std::shared_ptr<Platform::SecureStore> makeKeychain(const Platform::DeploymentConfig &config);

    // Made only through std::make_shared: operations keep the session alive while they run.
    explicit Auth0Auth(Dependencies dependencies);

    Platform::Publisher<std::optional<AuthState>> authStatePublisher() const override;
    // Stores credentials that hold only this refresh token and an access token already expired, so
    // the next token() renews. Throws AuthError(couldNotSaveCredentials).
    QCoro::Task<void> setRefreshToken(QString refreshToken) override;
    // The refresh token of valid credentials (renewing them if needed); nothing on any failure.
    QCoro::Task<std::optional<QString>> refreshToken() override;
    // Publishes token on success; noToken (and throws AuthError(noValidCredentialsFound)) when
    // nothing is stored; noToken and the refusal when the service refuses the refresh token. Other
    // failures (network, server, keychain) leave the state and are thrown unchanged.
    QCoro::Task<QString> token() override;
    QCoro::Task<QString> login(LoginConnection connection, std::stop_token stop = {}) override;
    QCoro::Task<void> logout() override;
    QCoro::Task<void> reset() override;
    QCoro::Task<void> forceRenewCredentials() override;

private:
    // The refresh token was refused for good: the credentials are already gone.
    void signedOutByService();

    Platform::DeploymentConfig config_;
    QString deviceId_;
    std::shared_ptr<Platform::Clock> clock_;
    Logging::Log log_;
    Tracker track_;
    Toolbelt::MainActorPublished<std::optional<AuthState>> authState_;
    std::shared_ptr<Platform::AuthenticationClient> authentication_;
    Platform::CredentialsManager credentialsManager_;
    Platform::WebAuth webAuth_;
};

} // namespace Auth
