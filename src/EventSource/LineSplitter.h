#pragma once
// Cuts the bytes of an event-stream body into lines as they arrive. Lines end at CR, LF or CR LF and
// are cut on bytes, before any UTF-8 decoding: U+2028, U+2029 and U+0085 are ordinary characters of
// a JSON string here, so a reply that contains them keeps its events. A CR at the end of one chunk and
// an LF at the start of the next are one terminator. Terminators are found with memchr, and the scan
// offset is kept between chunks, so a long line arriving in many small pieces is scanned once, and an
// unfinished line longer than the limit is an error instead of a buffer that grows without bound.
#include "Platform/Async/Error.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace EventSource {

// A line of the body grew past the reader's limit before its terminator came.
class LineTooLongError : public Platform::Error {
public:
    explicit LineTooLongError(qsizetype limit);
    qsizetype limit() const { return limit_; }

private:
    qsizetype limit_;
};

class LineSplitter {
public:
    static constexpr qsizetype defaultMaxLineBytes = 32 * 1024 * 1024;
    // Every line handed out is followed by at least this many readable bytes of any value (its
    // terminator, the lines after it, spare room of the buffer): a JSON parser that reads up to that
    // far past the end of its text (simdjson does) parses a line where it lies instead of copying each
    // one, which for a streamed reply repeating the whole message in every event is a copy of it all.
    static constexpr qsizetype lineRoom = 64;

    explicit LineSplitter(qsizetype maxLineBytes = defaultMaxLineBytes);

    // The next bytes of the body, shared rather than copied when no unfinished line waits for them
    // and they are large; a buffer without lineRoom after its bytes is then copied into one with it.
    // Views handed out by nextLine() before this call become invalid.
    void append(QByteArray bytes);
    // The body has ended: an unterminated last line becomes a line of its own.
    void finish();
    // The next complete line, without its terminator; nothing until more bytes arrive. Throws
    // LineTooLongError for a line longer than the limit, as soon as that many bytes of it are here.
    std::optional<QByteArrayView> nextLine();

private:
    // The size from which a chunk that starts a line becomes the buffer rather than being copied in.
    static constexpr qsizetype movedChunkBytes = 64 * 1024;

    qsizetype maxLineBytes_;
    QByteArray buffer_;
    qsizetype lineStart_ = 0; // where the unfinished line begins in buffer_
    qsizetype scanned_ = 0;   // bytes of buffer_ already searched for a terminator
    qsizetype lineFeed_ = -1; // the next LF if at or after scanned_; -1 (or less than scanned_): none known
    // Bytes of buffer_ already searched for LF: lines ended by CR alone never search them again.
    qsizetype lineFeedSearched_ = 0;
    bool skipLineFeed_ = false; // the last line ended with a CR at the end of the bytes so far
    bool finished_ = false;
};

} // namespace EventSource
