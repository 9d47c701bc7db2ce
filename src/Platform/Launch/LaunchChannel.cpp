#include "Platform/Launch/LaunchChannel.h"

#include "Platform/Async/Wakeup.h"
#include "Platform/Launch/SocketLines.h"

#include <QLocalSocket>
#include <QTimer>

namespace Platform {

std::shared_ptr<LaunchChannel> LaunchChannel::make(std::unique_ptr<QLocalSocket> socket,
                                                   QByteArray firstLine) {
    auto channel = std::make_shared<LaunchChannel>(PrivateTag{}, std::move(socket));
    const std::weak_ptr<LaunchChannel> weak = channel;
    QObject::connect(channel->socket_.get(), &QLocalSocket::readyRead, channel->socket_.get(), [weak] {
        if (const auto strong = weak.lock())
            strong->receive();
    });
    QObject::connect(channel->socket_.get(), &QLocalSocket::disconnected, channel->socket_.get(), [weak] {
        if (const auto strong = weak.lock())
            strong->end();
    });
    channel->take(firstLine);
    if (channel->socket_->state() != QLocalSocket::ConnectedState)
        channel->end();
    channel->receive();
    return channel;
}

LaunchChannel::LaunchChannel(PrivateTag, std::unique_ptr<QLocalSocket> socket)
    : socket_(std::move(socket)) {
    socket_->setReadBufferSize(LaunchMessages::maxLine + 1);
}

LaunchChannel::~LaunchChannel() {
    // The socket goes with the channel; its signals must not reach a channel being destroyed.
    socket_->disconnect();
    if (socket_->state() != QLocalSocket::ClosingState) {
        socket_->abort();
        return;
    }
    // A closed channel's last message may be longer than the system buffers at once: the socket
    // stays until it has written it, the peer is gone, or the peer took too long to read it.
    QLocalSocket *closing = socket_.release();
    QObject::connect(closing, &QLocalSocket::disconnected, closing, &QObject::deleteLater);
    QTimer::singleShot(closingMs, closing, [closing] { closing->abort(); });
}

void LaunchChannel::send(const QByteArray &message) {
    const QByteArray lines = LaunchMessages::frame(message);
    if (ended_)
        return;
    socket_->write(lines);
}

bool LaunchChannel::isOpen() const {
    return !ended_;
}

QCoro::Task<std::optional<QByteArray>> LaunchChannel::nextMessage(std::stop_token stop) {
    const auto self = shared_from_this();
    while (self->messages_.empty() && !self->refusal_ && !self->ended_) {
        self->waiter_ = Wakeup::make();
        const auto waiter = self->waiter_;
        co_await waiter->wait(stop);
    }
    if (self->messages_.empty()) {
        if (self->refusal_)
            throw *self->refusal_;
        co_return std::nullopt;
    }
    QByteArray message = std::move(self->messages_.front());
    self->messages_.pop_front();
    self->held_ -= message.size();
    // What waited in the socket while the channel held enough.
    self->receive();
    co_return message;
}

void LaunchChannel::close() {
    if (ended_)
        return;
    socket_->flush();
    socket_->disconnectFromServer();
    end();
}

void LaunchChannel::take(const QByteArray &line) {
    try {
        if (std::optional<QByteArray> message = reader_.add(line)) {
            held_ += message->size();
            messages_.push_back(std::move(*message));
            wakeReader();
        }
    } catch (const LaunchMessageError &error) {
        refusal_ = error;
        wakeReader();
    }
}

bool LaunchChannel::holdsEnough() const {
    return held_ > 0 && held_ + reader_.pending() >= LaunchMessages::maxToInstance;
}

void LaunchChannel::receive() {
    takeWhatArrived();
    countUnread();
}

void LaunchChannel::takeWhatArrived() {
    // While the run has a message to read and the channel holds a message's worth, the rest stays in
    // the socket, whose buffer is full then, so the peer's writes wait. Not even a peek: it would
    // move what the socket buffered into the device's own buffer, which has no bound, and let the
    // socket read on.
    if (ended_ || refusal_ || holdsEnough())
        return;
    // One scan over what arrived: many short lines in one read do not each copy the rest again.
    const SocketLines taken =
        takeSocketLines(socket_->peek(socket_->bytesAvailable()), LaunchMessages::maxLine);
    qsizetype consumed = 0;
    for (const QByteArray &line : taken.lines) {
        if (refusal_ || holdsEnough())
            break;
        consumed += line.size() + 1;
        take(line);
    }
    socket_->skip(consumed);
    if (taken.tooLong && consumed == taken.consumed) {
        socket_->abort();
        end();
    }
}

void LaunchChannel::countUnread() {
    const qsizetype unread = held_ + reader_.pending();
    if (unread != unread_.get())
        unread_.set(unread);
}

void LaunchChannel::wakeReader() {
    if (waiter_)
        std::exchange(waiter_, nullptr)->wake();
}

void LaunchChannel::end() {
    if (ended_)
        return;
    ended_ = true;
    wakeReader();
    closed_.send(std::monostate{});
}

} // namespace Platform
