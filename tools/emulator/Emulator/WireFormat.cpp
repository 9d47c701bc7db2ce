/*
 * Turns JSON, dates and ids into their wire form and back, keeping no state between calls.
 */
#include "Emulator/WireFormat.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QUuid>

namespace Emulator::WireFormat {

std::optional<QJsonObject> object(const QByteArray &body) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // Both tests are needed: a body such as [1] parses without an error but is an array, not an
    // object.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

QByteArray compact(const QJsonObject &object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString isoDate(qint64 msSinceEpoch) {
    return QDateTime::fromMSecsSinceEpoch(msSinceEpoch, Qt::UTC)
        .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace Emulator::WireFormat
