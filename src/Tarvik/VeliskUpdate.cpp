/*
 * Converts the record to and from its JSON bytes and names the file that carries them. Parsing
 * looks members up by name, so the order that toJson() writes does not matter to fromJson().
 */
#include "Tarvik/VeliskUpdate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Tarvik {

QByteArray VeliskUpdate::toJson() const {
    // QJsonObject orders its members by name; the record's own order puts the time first.
    const QByteArray seconds =
        QJsonDocument(QJsonArray{timestamp.secondsSinceReferenceDate}).toJson(QJsonDocument::Compact);
    // A JSON document holds an array or object at its top, so the string is serialised in a
    // one-element array and mid() strips the brackets: ["a"] becomes "a", quotes and escapes kept.
    const QByteArray text = QJsonDocument(QJsonArray{result}).toJson(QJsonDocument::Compact);
    return "{\"timestamp\":" + seconds.mid(1, seconds.size() - 2) +
           ",\"result\":" + text.mid(1, text.size() - 2) + "}";
}

std::optional<VeliskUpdate> VeliskUpdate::fromJson(const QByteArray &bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue timestamp = object.value(QStringLiteral("timestamp"));
    const QJsonValue result = object.value(QStringLiteral("result"));
    if (!timestamp.isDouble() || !result.isString())
        return std::nullopt;
    return VeliskUpdate{Instant{timestamp.toDouble()}, result.toString()};
}

QString VeliskUpdate::XPCURL(const std::optional<QString> &appGroup) {
    const QString folder = Platform::appGroupDirectory(appGroup) + QStringLiteral("/za3dad");
    Platform::ensurePrivateDirectory(folder);
    return folder + QStringLiteral("/velisk_xpc.json");
}

} // namespace Tarvik
