#pragma once
// The keychain: small secrets (tokens, keys) kept by the system's keyring rather than in our own
// files. Every operation is asynchronous and fails with SecureStoreError; reading or removing a key
// that holds nothing fails with Code::notFound, so "signed out" never looks like "keyring broken".
// A write replaces whatever the key held. Operations of one store run one at a time in call order,
// and one already called finishes even if the store is destroyed meanwhile. Main thread.
#include "Platform/Storage/SecureStoreError.h"

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

namespace Platform {

class SecureStore {
public:
    SecureStore() = default;
    SecureStore(const SecureStore &) = delete;
    SecureStore &operator=(const SecureStore &) = delete;
    virtual ~SecureStore() = default;

    virtual QCoro::Task<QByteArray> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QByteArray value) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;
};

} // namespace Platform
