#include "Auth/AuthError.h"

namespace Auth {
namespace {

std::string describe(AuthError::Kind kind, const std::exception_ptr &underlying) {
    static const char *const names[] = {
        "webAuthFailed",           "couldNotSaveCredentials", "couldNotClearCredentials",
        "noValidCredentialsFound", "userCancelled",           "missingUI",
        "missingResponse"};
    std::string text = std::string("AuthError.") + names[int(kind)];
    // The underlying errors are our own typed ones, whose what() carries no secret.
    if (underlying) {
        try {
            std::rethrow_exception(underlying);
        } catch (const std::exception &e) {
            text += std::string(": ") + e.what();
        } catch (...) {
        }
    }
    return text;
}

} // namespace

AuthError::AuthError(Kind kind, std::exception_ptr underlying)
    : Error(describe(kind, underlying))
    , kind_(kind)
    , underlying_(std::move(underlying)) {}

} // namespace Auth
