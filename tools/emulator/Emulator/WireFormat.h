#pragma once
// Small helpers for the JSON the backend writes and reads.
#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace Emulator::WireFormat {

// The body as a JSON object, or nothing when it is not one.
std::optional<QJsonObject> object(const QByteArray &body);
QByteArray compact(const QJsonObject &object);
// Dates in list bodies: "2023-04-27T09:15:02.123", UTC without a zone, as the backend writes them.
QString isoDate(qint64 msSinceEpoch);
// A new random UUID in lower case, the form of every id the backend hands out.
QString newId();

} // namespace Emulator::WireFormat
