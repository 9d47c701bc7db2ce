/*
 * Turns credentials into the compact JSON record kept in the secure store and back, and builds
 * them from a token endpoint's answer. Both readers check the fields they can't do without and
 * give nothing when one is unusable; other fields of the wrong type become empty or absent. An
 * answer states its lifetime relative to its arrival, so it is turned into an absolute time here,
 * which the record holds in milliseconds.
 */
#include "Platform/Identity/IdentityCredentials.h"

#include "Platform/Jwt/JwtClaims.h"

#include <QJsonDocument>

#include <cmath>
#include <limits>

namespace Platform {
namespace {

// What a provider that names no lifetime and hands out an opaque token is assumed to grant.
constexpr qint64 defaultLifetimeSeconds = 3600;

void insertOptional(QJsonObject &object, const char *key, const std::optional<QString> &value) {
    if (value)
        object.insert(QLatin1String(key), *value);
}

// Absent, null and wrongly typed values give nothing, while an empty string counts as present.
// This mirrors insertOptional, which leaves the key out for a missing value, so the difference
// between absent and empty survives a round trip through the record.
std::optional<QString> optionalString(const QJsonObject &object, const char *key) {
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

// The access token's own "exp" when it is a JSON Web Token that has one.
std::optional<QDateTime> tokenExpiry(const QString &accessToken) {
    try {
        return JwtClaims::decode(accessToken).date(QStringLiteral("exp"));
    } catch (const JwtError &) {
        return std::nullopt;
    }
}

// expires_in counts seconds from now, as a JSON number or as text; nothing when it is neither, or
// past any lifetime a service grants (which also keeps the conversion to whole seconds defined).
std::optional<QDateTime> expiry(const QJsonValue &expiresIn, const QString &accessToken,
                                const QDateTime &now) {
    // Undefined means the key is missing. A JSON null is not undefined: it falls through, reads as
    // empty text, fails the number parse and so rejects the whole answer.
    if (expiresIn.isUndefined())
        return tokenExpiry(accessToken).value_or(now.addSecs(defaultLifetimeSeconds));
    bool ok = expiresIn.isDouble();
    const double seconds = ok ? expiresIn.toDouble() : expiresIn.toString().toDouble(&ok);
    // Text such as "nan" or "inf" parses as a double, so it needs its own check. The upper bound
    // is 2147483647 seconds, about 68 years; zero passes and gives credentials that expire at
    // once.
    if (!ok || !std::isfinite(seconds) || seconds < 0 || seconds > std::numeric_limits<qint32>::max())
        return std::nullopt;
    // Fractions are dropped: "3600.9" becomes 3600 seconds after now.
    return now.addSecs(qint64(seconds));
}

} // namespace

QByteArray IdentityCredentials::toRecord() const {
    QJsonObject object{
        {QStringLiteral("access_token"), accessToken},
        {QStringLiteral("token_type"), tokenType},
        {QStringLiteral("id_token"), idToken},
        {QStringLiteral("expires_at"), expiresAt.toMSecsSinceEpoch()},
    };
    insertOptional(object, "refresh_token", refreshToken);
    insertOptional(object, "scope", scope);
    insertOptional(object, "recovery_code", recoveryCode);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<IdentityCredentials> IdentityCredentials::fromRecord(const QByteArray &record) {
    const QJsonDocument document = QJsonDocument::fromJson(record);
    const QJsonObject object = document.object();
    const QJsonValue access = object.value(QStringLiteral("access_token"));
    const QJsonValue expiry = object.value(QStringLiteral("expires_at"));
    // object() of a document that holds no object is empty, so the lookups above are harmless
    // before this check.
    if (!document.isObject() || !access.isString() || !expiry.isDouble())
        return std::nullopt;
    IdentityCredentials credentials;
    credentials.accessToken = access.toString();
    credentials.tokenType = object.value(QStringLiteral("token_type")).toString();
    credentials.idToken = object.value(QStringLiteral("id_token")).toString();
    credentials.refreshToken = optionalString(object, "refresh_token");
    credentials.expiresAt = QDateTime::fromMSecsSinceEpoch(qint64(expiry.toDouble()), Qt::UTC);
    credentials.scope = optionalString(object, "scope");
    credentials.recoveryCode = optionalString(object, "recovery_code");
    return credentials;
}

std::optional<IdentityCredentials> IdentityCredentials::fromTokenResponse(const QJsonObject &body,
                                                                          const QDateTime &now) {
    const QJsonValue access = body.value(QStringLiteral("access_token"));
    if (!access.isString() || access.toString().isEmpty())
        return std::nullopt;
    const auto expiresAt = expiry(body.value(QStringLiteral("expires_in")), access.toString(), now);
    if (!expiresAt)
        return std::nullopt;
    IdentityCredentials credentials;
    credentials.accessToken = access.toString();
    credentials.tokenType = body.value(QStringLiteral("token_type")).toString();
    credentials.idToken = body.value(QStringLiteral("id_token")).toString();
    credentials.refreshToken = optionalString(body, "refresh_token");
    credentials.scope = optionalString(body, "scope");
    credentials.expiresAt = *expiresAt;
    // recoveryCode stays unset, as it is not read from the answer.
    return credentials;
}

} // namespace Platform
