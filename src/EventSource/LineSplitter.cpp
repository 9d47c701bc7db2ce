#include "EventSource/LineSplitter.h"

#include <string>

namespace EventSource {

LineTooLongError::LineTooLongError(qsizetype limit)
    : Error("an event-stream line is longer than " + std::to_string(limit) + " bytes")
    , limit_(limit) {}

LineSplitter::LineSplitter(qsizetype maxLineBytes)
    : maxLineBytes_(maxLineBytes) {}

void LineSplitter::append(QByteArrayView bytes) {
    // Lines already handed out are dropped here, not in nextLine(), so their views stay valid until
    // now; what moves is only the unfinished line, which begins after the last terminator.
    if (lineStart_ > 0) {
        buffer_.remove(0, lineStart_);
        scanned_ -= lineStart_;
        lineStart_ = 0;
    }
    buffer_.append(bytes);
}

void LineSplitter::finish() {
    finished_ = true;
}

std::optional<QByteArrayView> LineSplitter::nextLine() {
    const char *data = buffer_.constData();
    const qsizetype size = buffer_.size();
    if (skipLineFeed_ && scanned_ < size) {
        skipLineFeed_ = false;
        if (data[scanned_] == '\n')
            lineStart_ = ++scanned_;
    }
    for (qsizetype i = scanned_; i < size; ++i) {
        const char c = data[i];
        if (c != '\n' && c != '\r')
            continue;
        if (i - lineStart_ > maxLineBytes_)
            throw LineTooLongError(maxLineBytes_);
        const QByteArrayView line(data + lineStart_, i - lineStart_);
        qsizetype next = i + 1;
        if (c == '\r') {
            if (next < size)
                next += data[next] == '\n' ? 1 : 0;
            else
                skipLineFeed_ = true; // the LF, if any, comes with the next chunk
        }
        lineStart_ = scanned_ = next;
        return line;
    }
    scanned_ = size;
    if (size - lineStart_ > maxLineBytes_)
        throw LineTooLongError(maxLineBytes_);
    if (finished_ && lineStart_ < size) {
        const QByteArrayView line(data + lineStart_, size - lineStart_);
        lineStart_ = size;
        return line;
    }
    return std::nullopt;
}

} // namespace EventSource
