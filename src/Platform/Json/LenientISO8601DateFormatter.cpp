/*
 * Parses a date text from left to right with one cursor, pos, which the helpers move only past
 * what they accept. The fields are read in fixed order, then an optional fraction and zone, and
 * the text must be used up by then. The clock fields are taken as UTC first and the zone's offset
 * is subtracted afterwards. Decoding turns a refused text into a decoding failure, while encoding
 * writes a number instead of text.
 */
#include "Platform/Json/LenientISO8601DateFormatter.h"

#include <QTimeZone>

namespace API {

namespace {

// Reads exactly `count` ASCII digits at `pos`, advancing it.
std::optional<int> digits(QStringView text, qsizetype &pos, int count) {
    // Checked before any character is read, so the loop stays inside the text; a refusal leaves
    // pos where it was.
    if (pos + count > text.size())
        return std::nullopt;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text[pos + i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    pos += count;
    return value;
}

bool expect(QStringView text, qsizetype &pos, char16_t c) {
    if (pos >= text.size() || text[pos] != c)
        return false;
    ++pos;
    return true;
}

// Offset from UTC in seconds for "Z", "+hh:mm", "+hhmm" (or "-"); nothing at the end means UTC.
std::optional<int> zoneOffset(QStringView text, qsizetype &pos) {
    if (pos == text.size())
        return 0;
    if (text[pos] == u'Z') {
        ++pos;
        return 0;
    }
    if (text[pos] != u'+' && text[pos] != u'-')
        return std::nullopt;
    const int sign = text[pos] == u'-' ? -1 : 1;
    ++pos;
    const auto hours = digits(text, pos, 2);
    // The colon is optional, so the result is ignored: "+05:30" and "+0530" both give 19800
    // seconds.
    expect(text, pos, u':');
    const auto minutes = digits(text, pos, 2);
    if (!hours || !minutes || *hours > 23 || *minutes > 59)
        return std::nullopt;
    return sign * (*hours * 3600 + *minutes * 60);
}

} // namespace

std::optional<QDateTime> LenientISO8601DateFormatter::date(QStringView text) {
    qsizetype pos = 0;
    const auto year = digits(text, pos, 4);
    if (!year || !expect(text, pos, u'-'))
        return std::nullopt;
    const auto month = digits(text, pos, 2);
    if (!month || !expect(text, pos, u'-'))
        return std::nullopt;
    const auto day = digits(text, pos, 2);
    if (!day || !expect(text, pos, u'T'))
        return std::nullopt;
    const auto hour = digits(text, pos, 2);
    if (!hour || !expect(text, pos, u':'))
        return std::nullopt;
    const auto minute = digits(text, pos, 2);
    if (!minute || !expect(text, pos, u':'))
        return std::nullopt;
    const auto second = digits(text, pos, 2);
    if (!second)
        return std::nullopt;
    int millisecond = 0;
    if (expect(text, pos, u'.')) {
        // 1 to 9 digits; the first three are the milliseconds, the rest are below what we keep.
        int count = 0;
        // isDigit also accepts the digits of other scripts, for which subtracting u'0' would give
        // no digit value; the bound of 128 keeps them out.
        while (pos < text.size() && text[pos].isDigit() && text[pos].unicode() < 128) {
            if (count < 3)
                millisecond = millisecond * 10 + (text[pos].unicode() - u'0');
            ++count;
            ++pos;
        }
        if (count == 0 || count > 9)
            return std::nullopt;
        // Scales a short fraction to milliseconds: ".5" reads as 5 and becomes 500, while ".1234"
        // has already stopped at 123.
        for (int i = count; i < 3; ++i)
            millisecond *= 10;
    }
    const auto offset = zoneOffset(text, pos);
    if (!offset || pos != text.size())
        return std::nullopt;
    // digits limits only the width of a field; month 13, 30 February or hour 24 is refused by the
    // validity checks here.
    const QDate date(*year, *month, *day);
    const QTime time(*hour, *minute, *second, millisecond);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // Local time is ahead of UTC for a positive offset, hence the minus: 11:15:02+02:00 becomes
    // 09:15:02.
    return QDateTime(date, time, Qt::UTC).addSecs(-*offset);
}

QDateTime LenientISO8601DateFormatter::decodeDate(const JsonDecoder &decoder) {
    const QString text = decoder.string();
    if (auto value = date(text))
        return *value;
    decoder.fail(DecodingError::Kind::dataCorrupted, QStringLiteral("Unable to decode date string"));
}

QJsonValue JsonCodec<QDateTime>::encode(const QDateTime &value) {
    static const QDateTime referenceDate(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    // Dividing by a double keeps the milliseconds: 1500 ms becomes 1.5. Dates before 2001 come out
    // negative.
    return double(referenceDate.msecsTo(value)) / 1000.0;
}

} // namespace API
