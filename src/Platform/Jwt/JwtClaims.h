#pragma once
// Reads the claims of a JSON Web Token without verifying its signature. Only for tokens that came to
// us straight from the identity service over its own connection (the token endpoint's answer), where
// the transport vouches for the sender; the backend verifies every token it is sent. Any thread.
#include "Platform/Async/Error.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace Platform {

// The token is not three dot-separated base64url parts with a JSON object in the middle. what()
// names the reason only, never the token.
class JwtError : public Error {
public:
    using Error::Error;
};

class JwtClaims {
public:
    // Throws JwtError for a token that does not decode.
    static JwtClaims decode(const QString &token);

    QJsonValue claim(const QString &name) const { return claims_.value(name); }
    // The claim when it is a string; nothing when absent or of another type.
    std::optional<QString> string(const QString &name) const;
    // A NumericDate claim (seconds since 1970, as "exp" and "iat"); nothing when absent, not a number,
    // or beyond the year 9999 either way.
    std::optional<QDateTime> date(const QString &name) const;
    // "aud" may be one string or an array of strings.
    bool hasAudience(const QString &audience) const;

private:
    explicit JwtClaims(QJsonObject claims)
        : claims_(std::move(claims)) {}
    QJsonObject claims_;
};

} // namespace Platform
