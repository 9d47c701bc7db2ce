#pragma once
// Text <-> QJsonValue for any JSON value. QJsonDocument reads and writes only objects and arrays, but
// a body (an event's data line, a cached value) may be a bare string, number, boolean or null.
#include <QByteArray>
#include <QJsonValue>

namespace API::JsonDocument {

// Throws DecodingError (dataCorrupted, "The given data was not valid JSON.") for anything that is
// not exactly one JSON value, surrounding white space allowed.
QJsonValue parse(const QByteArray &text);

// Pretty-printed (indented, one key per line) or compact text of any JSON value.
QByteArray serialize(const QJsonValue &value, bool pretty = true);

} // namespace API::JsonDocument
