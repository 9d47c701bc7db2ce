#pragma once
// JSON Web Tokens signed with HMAC-SHA256, the form of every token the identity service hands out.
#include <QByteArray>
#include <QJsonObject>

#include <optional>

namespace Emulator {

// The Base64 of tokens and codes: URL-safe, without padding.
inline constexpr auto base64url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

class Jwt {
public:
    static QByteArray sign(const QJsonObject &claims, const QByteArray &key);
    // The claims when the signature is right and the token well formed; expiry is the caller's check.
    static std::optional<QJsonObject> verify(const QByteArray &token, const QByteArray &key);
    // The claims without any check, for tests that look inside a token.
    static QJsonObject decode(const QByteArray &token);
};

} // namespace Emulator
