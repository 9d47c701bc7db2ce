#pragma once
// Runs a SecureStore operation to its end and reports how it failed, so a test can assert on the
// error code outside the coroutine.
#include "Platform/Storage/SecureStoreError.h"
#include "Support/Await.h"

#include <QByteArray>

#include <optional>

namespace TestSupport {

// The code the operation failed with, or std::nullopt when it succeeded.
template <typename T>
std::optional<Platform::SecureStoreError::Code> failureOf(QCoro::Task<T> task) {
    try {
        awaitTask(std::move(task));
        return std::nullopt;
    } catch (const Platform::SecureStoreError &error) {
        return error.code();
    }
}

} // namespace TestSupport

namespace Platform {
// Found by QCOMPARE through argument-dependent lookup, so a failed comparison names the codes.
inline char *toString(SecureStoreError::Code code) {
    switch (code) {
    case SecureStoreError::Code::notFound:
        return qstrdup("notFound");
    case SecureStoreError::Code::accessDenied:
        return qstrdup("accessDenied");
    case SecureStoreError::Code::unavailable:
        return qstrdup("unavailable");
    case SecureStoreError::Code::other:
        return qstrdup("other");
    }
    return qstrdup("?");
}

inline char *toString(std::optional<SecureStoreError::Code> code) {
    return code ? toString(*code) : qstrdup("success");
}
} // namespace Platform
