#pragma once
// The event stream above the line level: bytes in, data lines to decode out, each with the event
// name that came before it. Keep-alives ("ping" events) are dropped here with a debug line; "[DONE]",
// comments, "id", "retry", unknown fields and empty lines yield nothing ("[DONE]" is only remembered,
// for the streams whose end it marks). Lines are never joined: each data line is one value of its own.
// Pure: no network, no decoding of the values themselves.
#include "EventSource/LineSplitter.h"

#include "Logging/Log.h"

#include <QString>

namespace EventSource {

// A data line whose value is to be decoded.
struct DataLine {
    std::optional<QString> event; // the latest "event" line since the previous data line
    QByteArrayView data;          // valid until the next append(); the splitter's lineRoom follows it
};

class EventParser {
public:
    EventParser(Logging::Log log, qsizetype maxLineBytes = LineSplitter::defaultMaxLineBytes);

    void append(QByteArray bytes) { splitter_.append(std::move(bytes)); }
    void finish() { splitter_.finish(); }
    // The next data line among the lines complete so far; nothing until more bytes arrive. Throws
    // LineTooLongError.
    std::optional<DataLine> nextData();
    const Logging::Log &log() const { return log_; }
    // Whether a "[DONE]" line has come since the last data line: how a writer that closes its
    // streams with that line marks one as whole.
    bool isClosedByDone() const { return closedByDone_; }

private:
    Logging::Log log_;
    LineSplitter splitter_;
    std::optional<QString> event_;
    bool closedByDone_ = false;
};

} // namespace EventSource
