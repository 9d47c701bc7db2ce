/*
 * Builds and checks three-part tokens, each part in URL-safe Base64 without padding. Signing
 * encodes header and claims, joins them with a dot and appends the MAC of exactly that text.
 * Verifying recomputes the MAC over the first two parts as received, and decodes the claims only
 * after it matches. No state is kept, so both sides must be given the same key.
 */
#include "Emulator/Jwt.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>

namespace Emulator {
namespace {

QByteArray encodePart(const QJsonObject &object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toBase64(base64url);
}

QByteArray signature(const QByteArray &signingInput, const QByteArray &key) {
    return QMessageAuthenticationCode::hash(signingInput, key, QCryptographicHash::Sha256)
        .toBase64(base64url);
}

std::optional<QJsonObject> decodePart(const QByteArray &part) {
    // The abort flag makes an illegal character fail the decoding; by default Qt would skip it.
    const auto decoded =
        QByteArray::fromBase64Encoding(part, base64url | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*decoded, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace

QByteArray Jwt::sign(const QJsonObject &claims, const QByteArray &key) {
    const QJsonObject header{{QStringLiteral("alg"), QStringLiteral("HS256")},
                             {QStringLiteral("typ"), QStringLiteral("JWT")}};
    const QByteArray signingInput = encodePart(header) + '.' + encodePart(claims);
    return signingInput + '.' + signature(signingInput, key);
}

std::optional<QJsonObject> Jwt::verify(const QByteArray &token, const QByteArray &key) {
    const QList<QByteArray> parts = token.split('.');
    if (parts.size() != 3)
        return std::nullopt;
    const auto header = decodePart(parts[0]);
    // A missing or non-string alg reads as an empty text and is refused like any other algorithm.
    if (!header || header->value(QStringLiteral("alg")).toString() != QStringLiteral("HS256"))
        return std::nullopt;
    const QByteArray expected = signature(parts[0] + '.' + parts[1], key);
    // A 32-byte MAC gives 43 Base64 characters. Equal sizes also keep parts[2][i] in range below.
    if (expected.size() != parts[2].size())
        return std::nullopt;
    // Compared without an early exit, as a real verifier would.
    char difference = 0;
    for (qsizetype i = 0; i < expected.size(); ++i)
        difference |= char(expected[i] ^ parts[2][i]);
    if (difference != 0)
        return std::nullopt;
    return decodePart(parts[1]);
}

QJsonObject Jwt::decode(const QByteArray &token) {
    const QList<QByteArray> parts = token.split('.');
    // An unreadable token gives an empty object, just as one with empty claims does.
    return parts.size() == 3 ? decodePart(parts[1]).value_or(QJsonObject()) : QJsonObject();
}

} // namespace Emulator
