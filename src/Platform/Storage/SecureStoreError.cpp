/*
 * Turns a failed secure-storage operation into one readable message and keeps the operation, code
 * and key beside it. The text is built once, in the constructor, in the form: cannot read secure
 * item "k": not found (detail).
 */
#include "Platform/Storage/SecureStoreError.h"

namespace Platform {
namespace {

const char *operationName(SecureStoreError::Operation operation) {
    switch (operation) {
    case SecureStoreError::Operation::read:
        return "read";
    case SecureStoreError::Operation::write:
        return "write";
    case SecureStoreError::Operation::remove:
        return "remove";
    }
    // Only a value outside the enumerators gets here.
    return "access";
}

const char *codeName(SecureStoreError::Code code) {
    switch (code) {
    case SecureStoreError::Code::notFound:
        return "not found";
    case SecureStoreError::Code::accessDenied:
        return "access denied";
    case SecureStoreError::Code::unavailable:
        return "keyring unavailable";
    case SecureStoreError::Code::other:
        return "keyring error";
    }
    return "keyring error";
}

std::string describe(SecureStoreError::Operation operation, SecureStoreError::Code code, const QString &key,
                     const QString &detail) {
    // The three texts are put in by one arg call, so a key that itself contains "%3" is left as it
    // is.
    QString text = QStringLiteral("cannot %1 secure item \"%2\": %3")
                       .arg(QLatin1String(operationName(operation)), key, QLatin1String(codeName(code)));
    if (!detail.isEmpty())
        text += QStringLiteral(" (%1)").arg(detail);
    return text.toStdString();
}

} // namespace

// The base is initialised before the members, so describe reads key before it is moved into key_.
SecureStoreError::SecureStoreError(Operation operation, Code code, QString key, const QString &detail)
    : Error(describe(operation, code, key, detail))
    , operation_(operation)
    , code_(code)
    , key_(std::move(key)) {}

} // namespace Platform
