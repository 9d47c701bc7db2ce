#pragma once
// Event properties as callers build them: any value under a text key. The analytics client takes
// JSON only, so each value is converted on its way there; a value of a type the client does not
// accept is dropped on its own and the rest of the event still goes.
#include <QJsonObject>
#include <QVariantMap>

namespace Analytics {

using AnalyticsProperties = QVariantMap;

// Keeps text, signed and unsigned integers, floating-point numbers, Booleans, dates (ISO 8601 in UTC
// with milliseconds), URLs (their text), null, and lists and maps made only of those; drops every
// other entry.
QJsonObject toClientProperties(const AnalyticsProperties &properties);

} // namespace Analytics
