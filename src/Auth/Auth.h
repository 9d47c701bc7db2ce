#pragma once
// The session facade the rest of the app holds: it mirrors the back end's state on the main queue
// and forwards every operation unchanged (no locking, caching or retry of its own). Registered in
// the container under "auth" as a singleton.
#include "Auth/Auth0Auth.h"
#include "Auth/AuthType.h"
#include "Platform/Container/Container.h"
#include "Platform/Reactive/Subscription.h"
#include "Toolbelt/MainActorPublished.h"

#include <memory>

namespace Auth {

class Auth {
public:
    // Main thread. The state stays absent until the back end's first value arrives, at least one
    // main-queue turn later; the facade never runs ahead of the back end.
    explicit Auth(std::shared_ptr<AuthType> authType);
    virtual ~Auth() = default;
    Auth(const Auth &) = delete;
    Auth &operator=(const Auth &) = delete;

    virtual std::optional<AuthState> authState() const;
    // Current value first, then every change, each delivered on the main queue.
    virtual Platform::Publisher<std::optional<AuthState>> authStatePublisher() const;

    virtual QCoro::Task<void> forceRenewCredentials();
    // Stores the refresh token, then renews with it: the new access token, or the renewal's error.
    virtual QCoro::Task<QString> setAndRefreshToken(QString refreshToken);
    virtual QCoro::Task<QString> token();
    virtual QCoro::Task<void> reset();
    // Stopping ends a login whose page is still open with AuthError(userCancelled).
    virtual QCoro::Task<QString> login(LoginConnection connection, std::stop_token stop = {});
    virtual QCoro::Task<void> logout();
    virtual QCoro::Task<std::optional<QString>> refreshToken();

private:
    static QCoro::Task<QString> setAndRefresh(std::shared_ptr<AuthType> authType, QString refreshToken);

    std::shared_ptr<AuthType> authType_;
    Toolbelt::MainActorPublished<std::optional<AuthState>> authState_;
    Platform::SubscriptionBag bag_;
};

inline constexpr Platform::Key<Auth> authKey{"auth"};

// Registers "auth": at first resolution one identity-service session and a facade over it. The session
// reports to the tracker it was given, else to the container's "tracker".
void registerAuth(Platform::Container &container, Auth0Auth::Dependencies dependencies);

} // namespace Auth
