/*
 * Classifies a line in two steps: the first overload splits it at the colon, the second matches
 * the field name byte for byte, case included.
 */
#include "EventSource/Line.h"

namespace EventSource {

Line Line::parse(QByteArrayView line) {
    if (line.isEmpty())
        return {};
    const qsizetype colon = line.indexOf(':');
    // A line without a colon is all field name: "data" alone gives a data line with an empty
    // value.
    if (colon < 0)
        return parse(line, {});
    if (colon == 0)
        return {Kind::comment, {}, line.sliced(1)};
    QByteArrayView value = line.sliced(colon + 1);
    // "data:x" and "data: x" both give "x".
    if (value.startsWith(' '))
        value = value.sliced(1);
    return parse(line.first(colon), value);
}

Line Line::parse(QByteArrayView field, QByteArrayView value) {
    if (field == "data")
        return value == "[DONE]" ? Line{Kind::done, {}, {}} : Line{Kind::data, {}, value};
    if (field == "id")
        return {Kind::id, {}, value};
    if (field == "event")
        return {Kind::event, {}, value};
    if (field == "retry")
        return {Kind::retry, {}, value};
    return {Kind::unknown, field, value};
}

} // namespace EventSource
