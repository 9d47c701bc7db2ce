#pragma once
// JSON Web Tokens signed with HMAC-SHA256, the form of every token the identity service hands out.
#include <QByteArray>
#include <QJsonObject>

#include <optional>

namespace Emulator {

class Jwt {
public:
    static QByteArray sign(const QJsonObject &claims, const QByteArray &key);
    // The claims when the signature is right and the token well formed; expiry is the caller's check.
    static std::optional<QJsonObject> verify(const QByteArray &token, const QByteArray &key);
    // The claims without any check, for tests that look inside a token.
    static QJsonObject decode(const QByteArray &token);
};

} // namespace Emulator
