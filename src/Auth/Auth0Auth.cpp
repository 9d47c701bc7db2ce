#include "Auth/Auth0Auth.h"

#include "Auth/AuthError.h"
#include "Auth/Constants.h"
#include "Platform/Identity/IdentityError.h"
#include "Platform/Storage/KeychainSecureStore.h"

#include <QStringList>

namespace Auth {
namespace {

using Analytics::AnalyticsEvent;
using Analytics::AuthEvent;
using Platform::IdentityError;

const Logging::Log &authLog() {
    static const Logging::Log instance(QStringLiteral("auth"));
    return instance;
}

QString joinedScopes() {
    QStringList scopes;
    for (const char *scope : Constants::Scopes)
        scopes.append(QString::fromLatin1(scope));
    return scopes.join(u' ');
}

bool isKind(const std::exception_ptr &error, IdentityError::Kind kind) {
    try {
        std::rethrow_exception(error);
    } catch (const IdentityError &e) {
        return e.kind() == kind;
    } catch (...) {
        return false;
    }
}

Analytics::AnalyticsProperties connectionProperty(LoginConnection connection) {
    return {{QStringLiteral("connection"), rawValue(connection)}};
}

} // namespace

std::shared_ptr<Platform::SecureStore> Auth0Auth::makeKeychain(const Platform::DeploymentConfig &config) {
    return std::make_shared<Platform::KeychainSecureStore>(Constants::KeychainService,
                                                           config.keychainAccessGroup);
}

Auth0Auth::Auth0Auth(Dependencies dependencies)
    : config_(std::move(dependencies.config))
    , deviceId_(std::move(dependencies.deviceId))
    , clock_(std::move(dependencies.clock))
    , log_(dependencies.log.value_or(authLog()))
    , track_(dependencies.track ? std::move(dependencies.track) : Tracker([](const auto &, const auto &) {}))
    , authState_(std::nullopt)
    , authentication_(
          std::make_shared<Platform::AuthenticationClient>(config_.identityOrigin, config_.clientId, clock_))
    , credentialsManager_(authentication_, std::move(dependencies.keychain),
                          QString::fromLatin1(Constants::keychainStorageKeyForUserAccessToken), clock_)
    , webAuth_(authentication_, std::move(dependencies.presenter), clock_) {}

Platform::Publisher<std::optional<AuthState>> Auth0Auth::authStatePublisher() const {
    return authState_.publisher();
}

void Auth0Auth::signedOutByService() {
    log_.error(QStringLiteral("The identity service refused the refresh token; signing out"));
    authState_.set(AuthState::noToken());
}

QCoro::Task<QString> Auth0Auth::token() {
    const auto self = shared_from_this();
    try {
        const Platform::IdentityCredentials credentials = co_await credentialsManager_.credentials();
        authState_.set(AuthState::token(credentials.accessToken));
        co_return credentials.accessToken;
    } catch (const IdentityError &e) {
        if (e.kind() == IdentityError::Kind::noCredentials) {
            authState_.set(AuthState::noToken());
            throw AuthError(AuthError::Kind::noValidCredentialsFound);
        }
        if (e.kind() == IdentityError::Kind::invalidGrant)
            signedOutByService();
        throw;
    }
}

QCoro::Task<std::optional<QString>> Auth0Auth::refreshToken() {
    const auto self = shared_from_this();
    try {
        const Platform::IdentityCredentials credentials = co_await credentialsManager_.credentials();
        co_return credentials.refreshToken;
    } catch (const IdentityError &e) {
        if (e.kind() == IdentityError::Kind::invalidGrant)
            signedOutByService();
    } catch (...) {
    }
    co_return std::nullopt;
}

QCoro::Task<void> Auth0Auth::setRefreshToken(QString refreshToken) {
    const auto self = shared_from_this();
    Platform::IdentityCredentials credentials;
    credentials.refreshToken = refreshToken;
    credentials.expiresAt = clock_->now();
    credentials.scope = joinedScopes();
    try {
        co_await credentialsManager_.store(credentials);
    } catch (const Platform::SecureStoreError &) {
        // The keyring's refusal, with what to do about it, goes to the log with the error.
        throw AuthError(AuthError::Kind::couldNotSaveCredentials, std::current_exception());
    }
}

QCoro::Task<void> Auth0Auth::forceRenewCredentials() {
    const auto self = shared_from_this();
    std::optional<Platform::IdentityCredentials> renewed;
    try {
        renewed = co_await credentialsManager_.renewNow();
    } catch (const Platform::SecureStoreError &e) {
        if (e.operation() == Platform::SecureStoreError::Operation::write)
            throw AuthError(AuthError::Kind::couldNotSaveCredentials, std::current_exception());
        throw;
    } catch (const IdentityError &e) {
        if (e.kind() == IdentityError::Kind::invalidGrant)
            signedOutByService();
        throw;
    }
    if (renewed)
        authState_.set(AuthState::token(renewed->accessToken));
}

QCoro::Task<void> Auth0Auth::reset() {
    const auto self = shared_from_this();
    log_.debug(QStringLiteral("Will clear contents of the keychain"));
    co_await credentialsManager_.clear();
    authState_.set(AuthState::noToken());
    log_.debug(QStringLiteral("Done clearing contents of the keychain"));
}

QCoro::Task<QString> Auth0Auth::login(LoginConnection connection, std::stop_token stop) {
    const auto self = shared_from_this();
    const QString raw = rawValue(connection);
    QMap<QString, QString> extraParameters{
        {QStringLiteral("ios_device_id"), deviceId_},
        {QStringLiteral("prompt"), QStringLiteral("login")},
    };
    if (connection == LoginConnection::accountCreation)
        extraParameters.insert(QStringLiteral("screen_hint"), QStringLiteral("signup"));
    track_(AnalyticsEvent::auth(AuthEvent::loginAttempt), connectionProperty(connection));

    const Platform::WebAuthParameters parameters{identityConnection(connection).value_or(QString()),
                                                 joinedScopes(), config_.audience, extraParameters,
                                                 QString::fromLatin1(Constants::callbackPath)};
    std::exception_ptr failure;
    bool webLoginFailed = false;
    std::optional<Platform::IdentityCredentials> credentials;
    try {
        credentials = co_await webAuth_.start(parameters, stop);
    } catch (...) {
        failure = std::current_exception();
        webLoginFailed = true;
    }
    if (!failure) {
        try {
            try {
                co_await credentialsManager_.store(*credentials);
            } catch (const Platform::SecureStoreError &) {
                throw AuthError(AuthError::Kind::couldNotSaveCredentials, std::current_exception());
            }
            const QString accessToken = co_await token();
            track_(AnalyticsEvent::auth(AuthEvent::loginSuccess), connectionProperty(connection));
            co_return accessToken;
        } catch (...) {
            failure = std::current_exception();
        }
    }

    if (webLoginFailed && isKind(failure, IdentityError::Kind::userCancelled)) {
        log_.debug(QStringLiteral("User cancelled out of the login flow (connection:") + raw + u')', failure);
        throw AuthError(AuthError::Kind::userCancelled);
    }
    track_(AnalyticsEvent::auth(AuthEvent::loginFailure), connectionProperty(connection));
    log_.error(QStringLiteral("Login failure (connection:") + raw + u')', failure);
    if (webLoginFailed)
        throw AuthError(AuthError::Kind::webAuthFailed, failure);
    std::rethrow_exception(failure);
}

QCoro::Task<void> Auth0Auth::logout() {
    const auto self = shared_from_this();
    std::exception_ptr revokeFailure;
    try {
        co_await credentialsManager_.revoke();
    } catch (...) {
        revokeFailure = std::current_exception();
    }
    if (revokeFailure) {
        // Signing out must work offline too: the local credentials go whatever the service says.
        co_await credentialsManager_.clear();
        log_.error(QStringLiteral("Failed to revoke credentials on logout"), revokeFailure);
    }
    try {
        co_await webAuth_.clearSession();
    } catch (...) {
        log_.error(QStringLiteral("Failed to clear session on logout"), std::current_exception());
    }
    authState_.set(AuthState::noToken());
    track_(AnalyticsEvent::auth(AuthEvent::logout), std::nullopt);
}

} // namespace Auth
