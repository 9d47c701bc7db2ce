#pragma once
// Dates in backend bodies, read leniently from the ISO 8601 forms the services send:
//     2023-04-27T09:15:02            no zone: UTC
//     2023-04-27T09:15:02.123        1 to 9 fractional digits (kept to the millisecond)
//     2023-04-27T09:15:02.123+0000   with a zone: Z, +hh:mm, +hhmm
//     2023-04-27T11:15:02+02:00
// A date without a time, other separators or out-of-range fields are refused. No state: one parse
// per value, safe from any thread.
#include "Platform/Json/JsonDecoder.h"

#include <QDateTime>

#include <optional>

namespace API {

class LenientISO8601DateFormatter {
public:
    LenientISO8601DateFormatter() = delete;

    // The point in time the text names, in UTC; nothing when no accepted form reads it.
    static std::optional<QDateTime> date(QStringView text);

    // A JSON string read as a date. A value that is not a string fails with typeMismatch; a string
    // no form reads fails with dataCorrupted "Unable to decode date string".
    static QDateTime decodeDate(const JsonDecoder &decoder);
};

// Dates encode as the platform encoder's default: seconds since 2001-01-01 00:00:00 UTC.
template <>
struct JsonCodec<QDateTime> {
    static constexpr const char *typeName = "Date";
    static QDateTime decode(const JsonDecoder &d) { return LenientISO8601DateFormatter::decodeDate(d); }
    static QJsonValue encode(const QDateTime &value);
};

} // namespace API
