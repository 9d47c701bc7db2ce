#pragma once
// The interface of a session back end. The app has one, the identity-service session (Auth0Auth);
// tests of the session's users put their own behind the facade.
#include "Auth/AuthState.h"
#include "Auth/LoginConnection.h"
#include "Platform/Reactive/Publisher.h"

#include <qcoro/qcorotask.h>

#include <optional>
#include <stop_token>

namespace Auth {

class AuthType {
public:
    virtual ~AuthType() = default;

    // The session state on the main queue, current value first; absent until the back end first
    // reports. Never fails.
    virtual Platform::Publisher<std::optional<AuthState>> authStatePublisher() const = 0;
    virtual QCoro::Task<void> setRefreshToken(QString refreshToken) = 0;
    virtual QCoro::Task<std::optional<QString>> refreshToken() = 0;
    virtual QCoro::Task<QString> token() = 0;
    // A stop request while the login page is open ends the login as cancelled by the user.
    virtual QCoro::Task<QString> login(LoginConnection connection, std::stop_token stop = {}) = 0;
    // Never throws.
    virtual QCoro::Task<void> logout() = 0;
    // Never throws.
    virtual QCoro::Task<void> reset() = 0;
    virtual QCoro::Task<void> forceRenewCredentials() = 0;
};

} // namespace Auth
