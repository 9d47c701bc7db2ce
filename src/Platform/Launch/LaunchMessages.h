#pragma once
// The messages of a launch channel as lines of the launch socket. A message is any bytes without a
// line break; it goes in pieces of fewer than maxLine bytes, and every line of a message but its last
// ends with a backslash that is not part of it. A message that itself ends with a backslash gets one
// more, then an empty last line, so that every message, whatever it holds, reads back as it was sent.
// A short message is one line as it stands; a long one (a reply of a hundred thousand characters)
// takes as many lines as it needs, and no line is ever longer than a reader buffers.
//
// Each end refuses a message over its limit whole, however it is cut: the running instance takes
// little from later starts (a prompt or an answer), which any process of the user may send, and hands
// back what a run produces. Pure; any thread.
#include "Platform/Async/Error.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace Platform {

// A message over the limit, or a line over its limit, arrived.
class LaunchMessageError : public Error {
public:
    using Error::Error;
};

struct LaunchMessages {
    // The longest line, without its line break.
    static constexpr qsizetype maxLine = 64 * 1024;
    // The longest message a later start may send the running instance.
    static constexpr qsizetype maxToInstance = 8 * 1024 * 1024;
    // The longest message the running instance sends back: a reply's value and dialog, each at most
    // what one line of the backend's event stream holds (32 MiB), escaped.
    static constexpr qsizetype maxFromInstance = 256 * 1024 * 1024;

    // The lines of message, each with its line break; a message with a line break in it is a fault
    // of the caller (std::logic_error).
    static QByteArray frame(QByteArrayView message, qsizetype maxLine = LaunchMessages::maxLine);
};

// Joins the lines of the messages that arrive, one line at a time.
class LaunchMessageReader {
public:
    explicit LaunchMessageReader(qsizetype maxMessage)
        : maxMessage_(maxMessage) {}

    // Takes the next line, without its line break: the message it ends, or nothing while the message
    // goes on. A message that passes the limit throws LaunchMessageError, and so does every later line.
    std::optional<QByteArray> add(QByteArrayView line);
    // The bytes of the message begun and not ended yet.
    qsizetype pending() const { return partial_.size(); }

private:
    qsizetype maxMessage_;
    QByteArray partial_;
    bool refused_ = false;
};

} // namespace Platform
