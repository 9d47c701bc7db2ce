#pragma once
// A token source for the backend client: hands out a set token, or fails as the test tells it, and
// counts how often it was asked.
#include "API/TokenProvider.h"
#include "Platform/Async/Error.h"

#include <exception>

namespace TestSupport {

// What a test makes the token source throw when the session has no token to give: the client must
// hand it to its caller unchanged and send nothing.
class TokenRefused : public Platform::Error {
public:
    TokenRefused()
        : Error("the session has no token") {}
};

class FakeTokenProvider final : public API::TokenProvider {
public:
    QString value = QStringLiteral("token-1");
    // Thrown by every call while set.
    std::exception_ptr failure;
    int calls = 0;

    QCoro::Task<QString> token() override {
        ++calls;
        if (failure)
            std::rethrow_exception(failure);
        // A copy: QCoro moves from whatever co_return names, members included.
        co_return QString(value);
    }
};

} // namespace TestSupport
