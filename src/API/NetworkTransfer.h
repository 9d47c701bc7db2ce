#pragma once
// One QNetworkReply as the real request maker and stream opener use it. It owns the reply (deleted
// later, so a signal being delivered never loses its sender) and keeps flags of its own: Qt 6.4
// reports its own transfer time-out like an abort, so our idle time-out and a caller's cancel are
// told apart by these flags, never by Qt's error code. Main thread.
#include "API/RequestMakerType.h"

#include "Platform/Async/Wakeup.h"

#include <QObject>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace API {

class NetworkTransfer {
public:
    // Sends request. Redirects are followed only within the same origin, so the token never goes to
    // another host. readBufferSize 0 keeps what arrives; a stream sets a bound.
    NetworkTransfer(QNetworkAccessManager &manager, const Request &request, qint64 readBufferSize = 0);
    ~NetworkTransfer();
    NetworkTransfer(const NetworkTransfer &) = delete;
    NetworkTransfer &operator=(const NetworkTransfer &) = delete;

    bool isFinished() const;
    bool hasHead() const;
    std::optional<int> statusCode() const;
    HeaderList headers() const;

    // Suspends until the head arrives, bytes arrive or the transfer ends; the idle time-out runs only
    // during this wait, so a reader that pauses does not time its own transfer out. A stop request
    // stops the transfer and throws CancelledError.
    QCoro::Task<void> waitForProgress(std::stop_token stop);
    // Bytes received and not yet taken. Throws ResponseTooLargeError (and stops the transfer) once
    // the body grows past the limit.
    QByteArray takeAvailable();
    // For a finished transfer: throws the TransportError it failed with, if any. A finished HTTP
    // response with an error status is no transport failure.
    void throwIfFailed() const;
    void abort();

private:
    void wake();

    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply_;
    // Receiver of the reply's signals: its destruction cuts them before the reply is deleted later.
    QObject context_;
    QTimer *idleTimer_ = nullptr; // a child of context_
    std::shared_ptr<Platform::Wakeup> wakeup_;
    std::chrono::milliseconds timeout_;
    qint64 maxBytes_;
    qint64 received_ = 0;
    bool timedOut_ = false;
    bool cancelled_ = false;
};

} // namespace API
