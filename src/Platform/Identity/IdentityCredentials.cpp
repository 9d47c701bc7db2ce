#include "Platform/Identity/IdentityCredentials.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace Platform {
namespace {

void insertOptional(QJsonObject &object, const char *key, const std::optional<QString> &value) {
    if (value)
        object.insert(QLatin1String(key), *value);
}

std::optional<QString> optionalString(const QJsonObject &object, const char *key) {
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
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

} // namespace Platform
