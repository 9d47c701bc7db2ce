/*
 * Puts a facade over an AuthType: operations go straight to it, while state flows the other way,
 * from its publisher through the subscription in bag_ into authState_, which the readers use.
 */
#include "Auth/Auth.h"

#include "Analytics/Tracker.h"

namespace Auth {

Auth::Auth(std::shared_ptr<AuthType> authType)
    : authType_(std::move(authType))
    , authState_(std::nullopt) {
    // The subscription lives in the bag, so nothing reaches a destroyed facade; the publisher
    // delivers the back end's current value on a later turn, then every change.
    Toolbelt::MainActorPublished<std::optional<AuthState>> mirror = authState_;
    // The sink captures a copy of authState_ instead of this, and relies on such copies sharing
    // one value.
    bag_ += authType_->authStatePublisher().subscribeSink(
        [mirror](const std::optional<AuthState> &state) mutable { mirror.set(state); });
}

std::optional<AuthState> Auth::authState() const {
    return authState_.get();
}

Platform::Publisher<std::optional<AuthState>> Auth::authStatePublisher() const {
    return authState_.publisher();
}

QCoro::Task<void> Auth::forceRenewCredentials() {
    return authType_->forceRenewCredentials();
}

QCoro::Task<QString> Auth::setAndRefreshToken(QString refreshToken) {
    return setAndRefresh(authType_, std::move(refreshToken));
}

// Static with its own shared_ptr, so the suspended coroutine keeps the back end alive even if the
// facade is destroyed meanwhile.
QCoro::Task<QString> Auth::setAndRefresh(std::shared_ptr<AuthType> authType, QString refreshToken) {
    // Has to finish before token() is asked; if storing throws, the error reaches the caller and
    // no token is requested.
    co_await authType->setRefreshToken(refreshToken);
    co_return co_await authType->token();
}

QCoro::Task<QString> Auth::token() {
    return authType_->token();
}

QCoro::Task<void> Auth::reset() {
    return authType_->reset();
}

QCoro::Task<QString> Auth::login(LoginConnection connection, std::stop_token stop) {
    return authType_->login(connection, std::move(stop));
}

QCoro::Task<void> Auth::logout() {
    return authType_->logout();
}

QCoro::Task<std::optional<QString>> Auth::refreshToken() {
    return authType_->refreshToken();
}

void registerAuth(Platform::Container &container, Auth0Auth::Dependencies dependencies) {
    container.registerFactory(authKey, Platform::Scope::Singleton, [dependencies](Platform::Container &c) {
        Auth0Auth::Dependencies made = dependencies;
        // Looked up at first resolution, so the tracker may be registered after this function has
        // run.
        if (!made.track)
            made.track = *c.resolve(Analytics::trackerKey);
        return std::make_shared<Auth>(std::make_shared<Auth0Auth>(std::move(made)));
    });
}

} // namespace Auth
