#pragma once
// The session's own failures. The login screens map each kind to the text they show, so there is no
// user-facing description here.
#include "Platform/Async/Error.h"

#include <exception>

namespace Auth {

class AuthError : public Platform::Error {
public:
    enum class Kind {
        webAuthFailed,            // the web login failed for a reason other than cancellation
        couldNotSaveCredentials,  // the keychain refused the credentials
        couldNotClearCredentials, // not raised by the identity-service session
        noValidCredentialsFound,  // nothing stored: signed out
        userCancelled,            // the user gave up on the login page
        missingUI,                // not raised by the identity-service session
        missingResponse,          // not raised by the identity-service session
    };

    explicit AuthError(Kind kind, std::exception_ptr underlying = nullptr);

    Kind kind() const { return kind_; }
    // The web login's own error (webAuthFailed).
    std::exception_ptr underlying() const { return underlying_; }

private:
    Kind kind_;
    std::exception_ptr underlying_;
};

} // namespace Auth
