#pragma once
// A later start's request that lives as long as its run: the connection over the launch socket once
// its first line turned out to be a request (a JSON object) rather than a URL. Lines both ways, each
// at most LaunchChannel::maxLine bytes without its line break; a longer incoming line closes the
// channel. The peer hanging up, or close(), ends it: waiting readers get nothing and closed() fires
// once. Main thread.
#include "Platform/Reactive/EventStream.h"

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
    static constexpr qsizetype maxLine = 64 * 1024;

    // Takes socket over; its first line (the request) has been read.
    static std::shared_ptr<LaunchChannel> make(std::unique_ptr<QLocalSocket> socket, QByteArray request);
    LaunchChannel(PrivateTag, std::unique_ptr<QLocalSocket> socket, QByteArray request);
    ~LaunchChannel();

    const QByteArray &request() const { return request_; }
    // Sends one line; a line with a line break in it, or a longer one, is a fault of the caller.
    void send(const QByteArray &line);
    // The next line; nothing once the channel is closed.
    QCoro::Task<std::optional<QByteArray>> nextLine(std::stop_token stop = {});
    bool isOpen() const;
    // Sends what is queued, then hangs up.
    void close();
    Publisher<std::monostate> closed() const { return closed_.publisher(); }

private:
    void receive();
    void end();

    std::unique_ptr<QLocalSocket> socket_;
    QByteArray request_;
    std::deque<QByteArray> lines_;
    std::shared_ptr<Wakeup> waiter_;
    bool ended_ = false;
    EventStream<std::monostate> closed_;
};

} // namespace Platform
