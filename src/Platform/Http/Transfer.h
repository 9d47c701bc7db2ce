#pragma once
// The platform's one request path: every HTTP call of the system (the backend client, the identity
// client, the telemetry and crash-report senders) runs through a Transfer, so redirects, caps,
// time-outs, cancellation and error mapping follow one set of rules (Request.h). send() reads a
// whole response; a streamed reply uses Transfer directly: waitForHead(), then read() chunk by chunk.
//
// A Transfer owns its QNetworkReply (deleted later, so a signal being delivered never loses its
// sender) and keeps the manager alive while the reply runs. Its own stops (a time-out, a cap, a
// refused redirect) are recorded before it aborts, so they are told apart from a cancel and from
// Qt's own aborts by these records, never by Qt's error code. Qt sends a request once more, to the
// same place, when its connection dropped before any answer (a kept-alive connection the server had
// closed): a server may see a request twice, and only a connection cut after the answer began is a
// failure the caller sees. Main thread.
#include "Platform/Async/Wakeup.h"
#include "Platform/Http/Request.h"
#include "Platform/Http/TransportError.h"

#include <QNetworkRequest>
#include <QObject>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <stop_token>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace Platform::Http {

class Transfer {
public:
    // Sends request at once.
    Transfer(std::shared_ptr<QNetworkAccessManager> manager, const Request &request);
    // Stops a transfer still running.
    ~Transfer();
    Transfer(const Transfer &) = delete;
    Transfer &operator=(const Transfer &) = delete;

    // Suspends until the head of the answer has arrived, after the redirects Qt followed. Throws
    // TransportError when the transfer ended without one (or with a redirect the request refuses),
    // CancelledError once stop is requested (the transfer is then stopped, and every later
    // waitForHead() or read() throws CancelledError too). A transfer that ends
    // without an error and without such a head returns as it is: a 3xx that could not be followed,
    // or no status code for a URL of another scheme.
    QCoro::Task<void> waitForHead(std::stop_token stop);
    std::optional<int> statusCode() const;
    HeaderList headers() const;

    // The next bytes of the body (never empty), nothing at its end. Bytes that arrived before a
    // failure are handed out first; then it throws TransportError. A response with an error status
    // is no failure: its body reads like any other. CancelledError once stop is requested (the
    // transfer is then stopped).
    QCoro::Task<std::optional<QByteArray>> read(std::stop_token stop);

    // Body bytes received and not yet read, and the most there were at once since the transfer
    // began: what this transfer holds for its reader, which the read buffer bounds.
    qint64 unreadBytes() const;
    qint64 peakUnreadBytes() const { return peakUnread_; }

private:
    struct Failure {
        TransportError::Kind kind;
        qint64 limit = 0;
    };

    // A plain GET, whose redirects Qt follows; any other request follows them here (see the
    // constructor).
    bool sendsWithoutBody() const;
    // Sends the request as it now stands, as a reply of its own.
    void start();
    void onHead();
    // Takes a redirect of the answer now in: followed at once, or refused (the transfer then fails);
    // false when it is the answer itself.
    bool takeRedirect(int status);
    // Sends the next leg in place of the redirect whose head is in.
    void followRedirect();
    void onBytes();
    void onProgress();
    void fail(TransportError::Kind kind, qint64 limit = 0);
    // Stops the transfer for the caller's stop; every later wait on it ends with CancelledError.
    void cancel();
    void throwIfCancelled(const std::stop_token &stop);
    void abort();
    void wake();
    QCoro::Task<void> waitForProgress(std::stop_token stop);
    QByteArray takeAvailable();
    void throwIfFailed() const;

    std::shared_ptr<QNetworkAccessManager> manager_;
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply_;
    // Receiver of the reply's signals and parent of the timers: its destruction cuts them before the
    // reply is deleted later.
    QObject context_;
    QTimer *idleTimer_ = nullptr;
    QTimer *deadline_ = nullptr;
    // The request as the next leg sends it: the place, method and body change with a redirect.
    QNetworkRequest networkRequest_;
    QByteArray method_;
    QByteArray body_;
    bool followsItself_ = false;
    int redirectsLeft_ = 0;
    std::shared_ptr<Wakeup> wakeup_;
    Redirects redirects_;
    std::chrono::milliseconds idleTimeout_;
    std::optional<qint64> maxBodyBytes_;
    qint64 readBufferBytes_;
    qint64 received_ = 0; // body bytes handed to the reader
    qint64 peakUnread_ = 0;
    bool headSeen_ = false;           // the answer's head, after any redirect Qt followed
    QList<HeaderList> redirectHeads_; // the heads of the redirects Qt followed, as each arrived
    std::optional<Failure> failure_;
    bool cancelled_ = false;
};

// Sends request and reads its whole response within the request's deadline and body cap. A response
// with any status is returned (a 3xx only when the request follows redirects and this one could not
// be followed); throws TransportError, or CancelledError once stop is requested.
QCoro::Task<Response> send(std::shared_ptr<QNetworkAccessManager> manager, Request request,
                           std::stop_token stop = {});

} // namespace Platform::Http
