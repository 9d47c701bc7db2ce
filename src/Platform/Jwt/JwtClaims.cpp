/*
 * Splits a token at its dots, decodes the middle part into a JSON object and answers typed
 * questions about it. The first and last parts are counted but not looked into. A malformed token
 * throws from decode, whereas a claim that is absent or of the wrong type gives nothing, or false
 * for the audience.
 */
#include "Platform/Jwt/JwtClaims.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace Platform {
namespace {

// 9999-12-31T23:59:59Z.
constexpr double maxNumericDateSeconds = 253402300799.0;

} // namespace

JwtClaims JwtClaims::decode(const QString &token) {
    const QStringList parts = token.split(u'.');
    if (parts.size() != 3)
        throw JwtError("a JSON Web Token has three parts");
    // Without the abort option, characters outside the alphabet would be skipped and a damaged
    // payload could still decode.
    const auto payload = QByteArray::fromBase64Encoding(
        parts[1].toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!payload)
        throw JwtError("the token's payload is not base64url");
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(*payload, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw JwtError("the token's payload is not a JSON object");
    return JwtClaims(document.object());
}

std::optional<QString> JwtClaims::string(const QString &name) const {
    const QJsonValue value = claims_.value(name);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

std::optional<QDateTime> JwtClaims::date(const QString &name) const {
    const QJsonValue value = claims_.value(name);
    if (!value.isDouble())
        return std::nullopt;
    // A token may carry any number; one past the years four digits write is no date a clock
    // reaches, and its conversion to whole seconds would be undefined.
    const double seconds = value.toDouble();
    if (std::abs(seconds) > maxNumericDateSeconds)
        return std::nullopt;
    // The cast drops any fraction towards zero: 1700000000.9 becomes 1700000000.
    return QDateTime::fromSecsSinceEpoch(qint64(seconds), Qt::UTC);
}

bool JwtClaims::hasAudience(const QString &audience) const {
    const QJsonValue value = claims_.value(QStringLiteral("aud"));
    if (value.isString())
        return value.toString() == audience;
    // Elements are compared as JSON values, so one that is not a string never matches.
    return value.isArray() && value.toArray().contains(audience);
}

} // namespace Platform
