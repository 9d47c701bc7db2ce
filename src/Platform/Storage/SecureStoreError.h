#pragma once
// The one failure type of every SecureStore. Callers branch on code(): notFound is the ordinary
// "nothing stored under this key" answer (a signed-out user, an item already removed) and is kept
// apart from every real failure. what() names the operation and the key, never a value.
#include "Platform/Async/Error.h"

#include <QMetaType>
#include <QString>

namespace Platform {

class SecureStoreError : public Error {
public:
    enum class Operation { read, write, remove };
    enum class Code {
        notFound,     // reading or removing an item that does not exist
        accessDenied, // the keyring refused access (by policy, by the user, or locked)
        unavailable,  // no keyring backend to talk to
        other,        // anything else, such as a keyring service that does not answer
    };

    // detail is the backend's own wording for logs; it must not contain a secret.
    SecureStoreError(Operation operation, Code code, QString key, const QString &detail = {});

    Operation operation() const { return operation_; }
    Code code() const { return code_; }
    QString key() const { return key_; }

private:
    Operation operation_;
    Code code_;
    QString key_;
};

} // namespace Platform

Q_DECLARE_METATYPE(Platform::SecureStoreError::Operation)
Q_DECLARE_METATYPE(Platform::SecureStoreError::Code)
