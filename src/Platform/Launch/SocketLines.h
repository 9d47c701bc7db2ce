#pragma once
// The lines a launch socket holds so far, taken from the front of its unread bytes in one pass: each
// complete line without its line break, and how many bytes they take (to read them away). A line,
// complete or not, longer than the limit before its line break is refused whole: nothing after it is
// taken. Pure, so one scan serves however many lines arrived together.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace Platform {

struct SocketLines {
    QList<QByteArray> lines;
    qsizetype consumed = 0; // the lines and their line breaks
    bool tooLong = false;   // the line after them passed the limit
};

// At most maxLines lines (-1: all there are).
SocketLines takeSocketLines(QByteArrayView bytes, qsizetype maxLine, qsizetype maxLines = -1);

} // namespace Platform
