#pragma once
// Failures of the identity client. what() names the kind and, for answers of the service, its OAuth
// error code and HTTP status; never a token, a code, a verifier or a callback query.
#include "Platform/Async/Error.h"

#include <QMetaType>
#include <QString>

namespace Platform {

namespace Http {
class TransportError;
}

class IdentityError : public Error {
public:
    enum class Kind {
        noCredentials,     // nothing stored: the user is signed out
        invalidGrant,      // the service definitively refused a code or refresh token ("invalid_grant")
        userCancelled,     // the user closed the login page
        authorizeFailed,   // the login page ended with an OAuth error on the callback
        invalidIdToken,    // the id token failed the issuer, audience, expiry or nonce check
        server,            // the service answered with another error or a body we cannot read
        transport,         // no answer: network, time-out
        presentationFailed // the login or logout page could not be shown
    };

    IdentityError(Kind kind, QString oauthError = {}, int httpStatus = 0);
    // A request that got no acceptable answer; what() names the transport error's kind.
    IdentityError(Kind kind, const Http::TransportError &cause);

    Kind kind() const { return kind_; }
    // What went wrong in the user's words, by kind (a refused login page names a denied access).
    QString errorDescription() const override;
    // The OAuth "error" code of the service's answer ("invalid_grant", "access_denied"), if any.
    QString oauthError() const { return oauthError_; }
    // 0 when there was no HTTP answer.
    int httpStatus() const { return httpStatus_; }

private:
    Kind kind_;
    QString oauthError_;
    int httpStatus_;
};

} // namespace Platform

Q_DECLARE_METATYPE(Platform::IdentityError::Kind)
