#include "Platform/Identity/CredentialsManager.h"

#include "Platform/Identity/IdentityError.h"

namespace Platform {

CredentialsManager::CredentialsManager(std::shared_ptr<AuthenticationClient> client,
                                       std::shared_ptr<SecureStore> store, QString storeKey,
                                       std::shared_ptr<Clock> clock, std::chrono::seconds minimumLifetime)
    : core_(std::make_shared<Core>()) {
    core_->client = std::move(client);
    core_->store = std::move(store);
    core_->key = std::move(storeKey);
    core_->clock = std::move(clock);
    core_->minimumLifetime = minimumLifetime;
}

QCoro::Task<IdentityCredentials> CredentialsManager::credentials() {
    return joinOrStart(core_);
}

QCoro::Task<std::optional<IdentityCredentials>> CredentialsManager::renewNow() {
    return renewNowIn(core_);
}

QCoro::Task<void> CredentialsManager::store(IdentityCredentials credentials) {
    return storeIn(core_, std::move(credentials));
}

QCoro::Task<void> CredentialsManager::revoke() {
    return revokeIn(core_);
}

QCoro::Task<bool> CredentialsManager::clear() {
    return clearIn(core_);
}

QCoro::Task<IdentityCredentials> CredentialsManager::joinOrStart(std::shared_ptr<Core> core) {
    // Everyone who asks while an answer is on its way gets that answer: a second read could still
    // see the refresh token that the running renewal is about to spend.
    if (!core->pending.isValid() || core->pending.isFinished())
        core->pending = SharedTask<IdentityCredentials>::start(
            [core](std::stop_token) { return validCredentials(core); });
    const SharedTask<IdentityCredentials> pending = core->pending;
    co_return co_await pending.wait();
}

QCoro::Task<IdentityCredentials> CredentialsManager::validCredentials(std::shared_ptr<Core> core) {
    auto guard = co_await core->mutex.lock();
    IdentityCredentials stored = co_await read(core);
    if (stored.expiresAt > core->clock->now().addSecs(core->minimumLifetime.count()))
        co_return stored;
    if (!stored.refreshToken)
        throw IdentityError(IdentityError::Kind::noCredentials);
    co_return co_await renewStored(core, std::move(stored));
}

QCoro::Task<std::optional<IdentityCredentials>> CredentialsManager::renewNowIn(std::shared_ptr<Core> core) {
    // The caller first obtained valid credentials, so a renewal that was running is over.
    IdentityCredentials current = co_await joinOrStart(core);
    auto guard = co_await core->mutex.lock();
    if (!current.refreshToken)
        co_return std::nullopt;
    // Renew from what is stored now: another renewal may have rotated the token meanwhile.
    IdentityCredentials stored = co_await read(core);
    if (!stored.refreshToken)
        co_return std::nullopt;
    co_return co_await renewStored(core, std::move(stored));
}

QCoro::Task<IdentityCredentials> CredentialsManager::read(std::shared_ptr<Core> core) {
    QByteArray record;
    try {
        record = co_await core->store->read(core->key);
    } catch (const SecureStoreError &e) {
        if (e.code() == SecureStoreError::Code::notFound)
            throw IdentityError(IdentityError::Kind::noCredentials);
        throw;
    }
    auto credentials = IdentityCredentials::fromRecord(record);
    // A record we cannot read holds nothing we could sign in with.
    if (!credentials)
        throw IdentityError(IdentityError::Kind::noCredentials);
    co_return *credentials;
}

QCoro::Task<IdentityCredentials> CredentialsManager::renewStored(std::shared_ptr<Core> core,
                                                                 IdentityCredentials old) {
    IdentityCredentials renewed;
    std::optional<IdentityError> refusal;
    try {
        renewed = co_await core->client->renew(*old.refreshToken);
    } catch (const IdentityError &e) {
        if (e.kind() != IdentityError::Kind::invalidGrant)
            throw;
        refusal = e;
    }
    if (refusal) {
        // Refused for good: the stored refresh token will never work again.
        try {
            co_await core->store->remove(core->key);
        } catch (const SecureStoreError &) {
            // Still refused next time; nothing better to do with it now.
        }
        throw *refusal;
    }
    if (!renewed.refreshToken)
        renewed.refreshToken = old.refreshToken;
    // Renewals need not carry an id token; the one of the sign-in still names the user.
    if (renewed.idToken.isEmpty())
        renewed.idToken = old.idToken;
    renewed.recoveryCode.reset();
    co_await core->store->write(core->key, renewed.toRecord());
    co_return renewed;
}

QCoro::Task<void> CredentialsManager::storeIn(std::shared_ptr<Core> core, IdentityCredentials credentials) {
    auto guard = co_await core->mutex.lock();
    co_await core->store->write(core->key, credentials.toRecord());
}

QCoro::Task<void> CredentialsManager::revokeIn(std::shared_ptr<Core> core) {
    auto guard = co_await core->mutex.lock();
    const IdentityCredentials stored = co_await read(core);
    if (stored.refreshToken)
        co_await core->client->revoke(*stored.refreshToken);
    co_await core->store->remove(core->key);
}

QCoro::Task<bool> CredentialsManager::clearIn(std::shared_ptr<Core> core) {
    auto guard = co_await core->mutex.lock();
    try {
        co_await core->store->remove(core->key);
    } catch (const SecureStoreError &e) {
        co_return e.code() == SecureStoreError::Code::notFound;
    }
    co_return true;
}

} // namespace Platform
