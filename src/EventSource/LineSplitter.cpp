#include "EventSource/LineSplitter.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace EventSource {

LineTooLongError::LineTooLongError(qsizetype limit)
    : Error("an event-stream line is longer than " + std::to_string(limit) + " bytes")
    , limit_(limit) {}

LineSplitter::LineSplitter(qsizetype maxLineBytes)
    : maxLineBytes_(maxLineBytes) {}

namespace {
// The first `c` in data[from, to), or `to` when there is none.
qsizetype find(const char *data, qsizetype from, qsizetype to, char c) {
    if (from >= to)
        return to;
    const void *found = std::memchr(data + from, c, std::size_t(to - from));
    return found ? static_cast<const char *>(found) - data : to;
}
} // namespace

void LineSplitter::append(QByteArray bytes) {
    // Lines already handed out are dropped here, not in nextLine(), so their views stay valid until
    // now; what moves is only the unfinished line, which begins after the last terminator.
    if (lineStart_ > 0) {
        buffer_.remove(0, lineStart_);
        scanned_ -= lineStart_;
        lineFeed_ = lineFeed_ >= lineStart_ ? lineFeed_ - lineStart_ : -1;
        lineFeedSearched_ = std::max<qsizetype>(lineFeedSearched_ - lineStart_, 0);
        lineStart_ = 0;
    }
    // With nothing unfinished, a large chunk becomes the buffer itself: the lines of a chunk that
    // holds them whole are read where they arrived, without a copy. A small one is copied into the
    // room the lines before left instead, so that a long line arriving in pieces (every event of a
    // streamed reply repeats the whole message) fills memory the buffer already has, rather than
    // growing new memory at every line, whose fresh pages cost more than copying the line.
    if (buffer_.isEmpty() &&
        (bytes.size() > movedChunkBytes || bytes.size() > buffer_.capacity() || !buffer_.isDetached()))
        buffer_ = std::move(bytes);
    else
        buffer_.append(bytes);
    // Every line ends at or before the buffer's end, so room there is room after each line (Qt's
    // capacity() counts free space before the bytes too, hence the data pointer's own figure; a chunk
    // still shared with the transfer has it too, as no owner writes there while it is shared). A chunk
    // without the room (allocated to its size, or raw data) is copied once; a buffer that grows by
    // appending rarely lacks it.
    if (buffer_.data_ptr().freeSpaceAtEnd() < lineRoom)
        buffer_.reserve(buffer_.size() + lineRoom);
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
    if (scanned_ < size) {
        // LF ends nearly every line, so it is searched first and remembered; a CR is looked for only
        // before it. Every byte is searched at most once for each: where no LF was found, the search
        // goes on from where it stopped, so many lines ended by CR alone do not each search the rest
        // of the bytes again.
        if (lineFeed_ < scanned_) {
            const qsizetype found = find(data, std::max(scanned_, lineFeedSearched_), size, '\n');
            lineFeed_ = found < size ? found : -1;
            lineFeedSearched_ = found < size ? found + 1 : size;
        }
        const qsizetype end = find(data, scanned_, lineFeed_ >= 0 ? lineFeed_ : size, '\r');
        if (end < size) {
            if (end - lineStart_ > maxLineBytes_)
                throw LineTooLongError(maxLineBytes_);
            const QByteArrayView line(data + lineStart_, end - lineStart_);
            qsizetype next = end + 1;
            if (data[end] == '\r') {
                if (next < size)
                    next += data[next] == '\n' ? 1 : 0;
                else
                    skipLineFeed_ = true; // the LF, if any, comes with the next chunk
            }
            lineStart_ = scanned_ = next;
            return line;
        }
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
