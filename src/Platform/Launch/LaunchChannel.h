#pragma once
// A later start's request that lives as long as its run: the connection over the launch socket once
// its first line turned out to begin a request (a JSON object) rather than a URL. Messages both ways,
// each in as many lines as it takes (LaunchMessages); the first message is the request.
//
// Any process of the user may be the peer, so what it sends is bounded: a message over
// LaunchMessages::maxToInstance is refused, and the channel holds at most about that much of what
// the run has not read yet, leaving the rest in the socket; a peer that sends more waits. A line over
// LaunchMessages::maxLine closes the channel. The peer hanging up, or close(), ends it: waiting
// readers get nothing and closed() fires once. How much a channel holds is told (unreadBytes()), so
// that a server of many channels can bound what they hold together. Main thread.
#include "Platform/Launch/LaunchMessages.h"
#include "Platform/Reactive/EventStream.h"
#include "Platform/Reactive/SyncPublished.h"

#include <QByteArray>
#include <qcoro/qcorotask.h>

#include <deque>
#include <memory>
#include <optional>
#include <stop_token>

class QLocalSocket;

namespace Platform {

class Wakeup;

class LaunchChannel : public std::enable_shared_from_this<LaunchChannel> {
    struct PrivateTag {};

public:
    // How long a closed channel's socket may take to hand its last messages to a peer that reads
    // slowly or not at all.
    static constexpr int closingMs = 60'000;

    // Takes socket over; firstLine, its first line, has been read from it and begins the request.
    static std::shared_ptr<LaunchChannel> make(std::unique_ptr<QLocalSocket> socket, QByteArray firstLine);
    LaunchChannel(PrivateTag, std::unique_ptr<QLocalSocket> socket);
    ~LaunchChannel();

    // Sends one message of any length; one with a line break in it is a fault of the caller.
    void send(const QByteArray &message);
    // The next message, the request first; nothing once the channel is closed. After the messages
    // before it, a message over the limit throws LaunchMessageError, on this call and every later one.
    QCoro::Task<std::optional<QByteArray>> nextMessage(std::stop_token stop = {});
    bool isOpen() const;
    // Hangs up once what is queued has gone out.
    void close();
    Publisher<std::monostate> closed() const { return closed_.publisher(); }
    // The bytes of what the peer sent that the run has not read: the messages held and the one begun.
    // Told before the call that changed them returns, each time at most one socket buffer
    // (LaunchMessages::maxLine) more, so that a subscriber may close this channel or others before
    // more is read.
    Publisher<qsizetype> unreadBytes() const { return unread_.publisher(); }

private:
    void take(const QByteArray &line);
    void receive();
    void takeWhatArrived();
    void countUnread();
    // The channel holds a message for its run and about LaunchMessages::maxToInstance in all.
    bool holdsEnough() const;
    void wakeReader();
    void end();

    std::unique_ptr<QLocalSocket> socket_;
    LaunchMessageReader reader_{LaunchMessages::maxToInstance};
    std::deque<QByteArray> messages_;
    qsizetype held_ = 0; // the bytes of messages_
    std::optional<LaunchMessageError> refusal_;
    std::shared_ptr<Wakeup> waiter_;
    bool ended_ = false;
    EventStream<std::monostate> closed_;
    SyncPublished<qsizetype> unread_;
};

} // namespace Platform
