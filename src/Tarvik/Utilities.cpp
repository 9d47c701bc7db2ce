/*
 * Reads a user id out of token claims and formats a duration as text.
 */
#include "Tarvik/Utilities.h"

#include <QJsonObject>

#include <cmath>

namespace Tarvik {

std::optional<QString> userId(const Platform::JwtClaims &claims, const QString &authNamespace) {
    const QJsonValue claim = claims.claim(authNamespace);
    if (!claim.isObject())
        return std::nullopt;
    const QJsonValue id = claim.toObject().value(QStringLiteral("user_id"));
    if (!id.isString())
        return std::nullopt;
    return id.toString();
}

QString asTimestamp(double seconds) {
    // The finite test guards the cast, since converting NaN or infinity to an integer is
    // undefined.
    const qint64 whole = std::isfinite(seconds) && seconds > 0 ? qint64(std::floor(seconds)) : 0;
    const auto field = [](qint64 value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    const QString lastField = u':' + field(whole % 60);
    if (whole < 3600)
        return QString::number(whole / 60) + lastField;
    // For 3725.9 seconds, whole is 3725: 1 hour, 62 % 60 = 2 minutes and 5 seconds, so "1:02:05".
    return QString::number(whole / 3600) + u':' + field(whole / 60 % 60) + lastField;
}

} // namespace Tarvik
