#pragma once
// Keeps the sign-in credentials as one record in the secure store and hands out valid ones,
// renewing them with the refresh token when the access token is about to expire.
//
// Renewal is single-flight: callers that ask while an answer is being worked out share it, so one
// refresh token is never presented twice (with rotation the second use would count as theft and end
// the session). Every change of the stored record runs one at a time. A refresh token the service
// definitively refuses ("invalid_grant") is removed with its credentials, so a dead session is not
// kept for ever; a network failure or a server error leaves them as they are. Main thread.
#include "Platform/Async/AsyncMutex.h"
#include "Platform/Async/SharedTask.h"
#include "Platform/Identity/AuthenticationClient.h"
#include "Platform/Storage/SecureStore.h"

#include <chrono>
#include <memory>

namespace Platform {

class CredentialsManager {
public:
    // The record lives in store under storeKey.
    CredentialsManager(std::shared_ptr<AuthenticationClient> client, std::shared_ptr<SecureStore> store,
                       QString storeKey, std::shared_ptr<Clock> clock,
                       std::chrono::seconds minimumLifetime = std::chrono::seconds(60));

    // The stored credentials, renewed first (and stored) when the access token expires within the
    // minimum lifetime. Throws IdentityError (noCredentials when nothing usable is stored,
    // invalidGrant after removing refused credentials, and the renewal's other errors) or the store's
    // SecureStoreError.
    QCoro::Task<IdentityCredentials> credentials();
    // Renews now whatever the expiry; nothing when the stored credentials carry no refresh token.
    // A renewal without a new refresh token or id token keeps the old one.
    QCoro::Task<std::optional<IdentityCredentials>> renewNow();
    // Throws SecureStoreError when the write fails.
    QCoro::Task<void> store(IdentityCredentials credentials);
    // Revokes the stored refresh token at the service, then removes the record. Throws on any failure
    // before the removal (the record then stays).
    QCoro::Task<void> revoke();
    // Removes the record; true when it is gone (also when there was none).
    QCoro::Task<bool> clear();

private:
    struct Core {
        std::shared_ptr<AuthenticationClient> client;
        std::shared_ptr<SecureStore> store;
        QString key;
        std::shared_ptr<Clock> clock;
        std::chrono::seconds minimumLifetime;
        AsyncMutex mutex;
        SharedTask<IdentityCredentials> pending;
    };

    static QCoro::Task<IdentityCredentials> validCredentials(std::shared_ptr<Core> core);
    static QCoro::Task<IdentityCredentials> joinOrStart(std::shared_ptr<Core> core);
    static QCoro::Task<std::optional<IdentityCredentials>> renewNowIn(std::shared_ptr<Core> core);
    static QCoro::Task<void> storeIn(std::shared_ptr<Core> core, IdentityCredentials credentials);
    static QCoro::Task<void> revokeIn(std::shared_ptr<Core> core);
    static QCoro::Task<bool> clearIn(std::shared_ptr<Core> core);

    // Under the lock.
    static QCoro::Task<IdentityCredentials> read(std::shared_ptr<Core> core);
    static QCoro::Task<IdentityCredentials> renewStored(std::shared_ptr<Core> core, IdentityCredentials old);

    // The operations hold the core, so one already running finishes even if the manager goes.
    std::shared_ptr<Core> core_;
};

} // namespace Platform
