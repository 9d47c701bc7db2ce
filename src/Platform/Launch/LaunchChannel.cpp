#include "Platform/Launch/LaunchChannel.h"

#include "Platform/Async/Wakeup.h"
#include "Platform/Launch/SocketLines.h"

#include <QLocalSocket>

namespace Platform {

std::shared_ptr<LaunchChannel> LaunchChannel::make(std::unique_ptr<QLocalSocket> socket, QByteArray request) {
    auto channel = std::make_shared<LaunchChannel>(PrivateTag{}, std::move(socket), std::move(request));
    const std::weak_ptr<LaunchChannel> weak = channel;
    QObject::connect(channel->socket_.get(), &QLocalSocket::readyRead, channel->socket_.get(), [weak] {
        if (const auto strong = weak.lock())
            strong->receive();
    });
    QObject::connect(channel->socket_.get(), &QLocalSocket::disconnected, channel->socket_.get(), [weak] {
        if (const auto strong = weak.lock())
            strong->end();
    });
    if (channel->socket_->state() != QLocalSocket::ConnectedState)
        channel->end();
    else
        channel->receive();
    return channel;
}

LaunchChannel::LaunchChannel(PrivateTag, std::unique_ptr<QLocalSocket> socket, QByteArray request)
    : socket_(std::move(socket))
    , request_(std::move(request)) {
    socket_->setReadBufferSize(maxLine + 1);
}

LaunchChannel::~LaunchChannel() {
    // The socket goes with the channel; its signals must not reach a channel being destroyed.
    socket_->disconnect();
    socket_->abort();
}

void LaunchChannel::send(const QByteArray &line) {
    if (line.contains('\n') || line.size() > maxLine)
        throw std::logic_error("a launch channel line must be one line within the limit");
    if (ended_)
        return;
    socket_->write(line + '\n');
}

bool LaunchChannel::isOpen() const {
    return !ended_;
}

QCoro::Task<std::optional<QByteArray>> LaunchChannel::nextLine(std::stop_token stop) {
    const auto self = shared_from_this();
    while (self->lines_.empty() && !self->ended_) {
        self->waiter_ = Wakeup::make();
        const auto waiter = self->waiter_;
        co_await waiter->wait(stop);
    }
    if (self->lines_.empty())
        co_return std::nullopt;
    QByteArray line = std::move(self->lines_.front());
    self->lines_.pop_front();
    co_return line;
}

void LaunchChannel::close() {
    if (ended_)
        return;
    socket_->flush();
    socket_->disconnectFromServer();
    end();
}

void LaunchChannel::receive() {
    if (ended_)
        return;
    // One scan over what arrived: many short lines in one read do not each copy the rest again.
    SocketLines taken = takeSocketLines(socket_->peek(socket_->bytesAvailable()), maxLine);
    socket_->skip(taken.consumed);
    for (QByteArray &line : taken.lines)
        lines_.push_back(std::move(line));
    if (!taken.lines.isEmpty() && waiter_)
        std::exchange(waiter_, nullptr)->wake();
    if (taken.tooLong) {
        socket_->abort();
        end();
    }
}

void LaunchChannel::end() {
    if (ended_)
        return;
    ended_ = true;
    if (waiter_)
        std::exchange(waiter_, nullptr)->wake();
    closed_.send(std::monostate{});
}

} // namespace Platform
