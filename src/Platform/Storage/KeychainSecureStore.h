#pragma once
// SecureStore over qtkeychain, which talks to the Secret Service (gnome-keyring and the like) through
// libsecret. Items are stored under the keychain service "<accessGroup>/<service>", or "<service>"
// without a group: the group plays the part of the phone platform's keychain access group, so the
// items of several groups (this app's own, a legacy one) can live side by side, each store seeing
// only its own. Values are stored as binary, so any bytes survive.
//
// Error codes follow qtkeychain's: besides notFound, a locked collection refuses writes with
// accessDenied and answers reads and removes with notFound (its items are hidden, not reported);
// unavailable means qtkeychain found no backend at all; a Secret Service that does not answer on
// D-Bus, or has no default collection, gives other. qtkeychain's plaintext fallback is never
// enabled: without a keyring the operations fail rather than write secrets to a settings file.
#include "Platform/Async/AsyncMutex.h"
#include "Platform/Storage/SecureStore.h"

namespace Platform {

class KeychainSecureStore final : public SecureStore {
public:
    explicit KeychainSecureStore(const QString &service, const QString &accessGroup = {});

    // The service name the items are stored under in the keyring.
    QString keychainService() const { return keychainService_; }

    QCoro::Task<QByteArray> read(QString key) override;
    QCoro::Task<void> write(QString key, QByteArray value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QString keychainService_;
    // Serialises this store's jobs: a remove is a lookup followed by a delete, and nothing of the
    // same store may slip in between.
    AsyncMutex mutex_;
};

} // namespace Platform
