#pragma once
// One line of an event-stream body, parsed. The backend's streams use only a small part of the
// format: every "data" line is one whole JSON value, "[DONE]" marks the last one, an "event" line names
// the next data line ("ping": a keep-alive), and "id", "retry" and comments carry nothing we use.
// Payloads are views into the line's bytes: nothing is copied or decoded until a value is read.
#include <QByteArrayView>
#include <QMetaType>

namespace EventSource {

struct Line {
    enum class Kind { comment, data, id, event, retry, unknown, emptyLine, done };

    Kind kind = Kind::emptyLine;
    QByteArrayView field; // the field name of an unknown line; empty otherwise
    QByteArrayView value; // the payload; empty for emptyLine and done

    // Never fails. The first ":" splits field and value; exactly one space after it is removed.
    static Line parse(QByteArrayView line);
    static Line parse(QByteArrayView field, QByteArrayView value);

    friend bool operator==(const Line &a, const Line &b) {
        return a.kind == b.kind && a.field == b.field && a.value == b.value;
    }
};

} // namespace EventSource

Q_DECLARE_METATYPE(EventSource::Line::Kind)
