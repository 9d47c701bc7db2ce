#include "Platform/Http/Transfer.h"

#include "Platform/Async/MainThread.h"
#include "Platform/Http/RedirectHeads.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace Platform::Http {

namespace {

void deleteLater(QNetworkReply *reply) {
    if (reply)
        reply->deleteLater();
}

// The codes with which Qt reports an HTTP response that arrived whole but with an error status (400
// and up). The same codes also stand for failures of the transfer (299 is also a body that does not
// decompress), so they count as the status only when there is one of 400 and up.
bool isStatusError(QNetworkReply::NetworkError error) {
    return error == QNetworkReply::ProxyAuthenticationRequiredError ||
           (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
           error == QNetworkReply::ProtocolUnknownError ||
           error == QNetworkReply::ProtocolInvalidOperationError ||
           (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

TransportError::Kind kindOf(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::TimeoutError:
        return TransportError::Kind::timedOut;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionClosedError:
        return TransportError::Kind::connectionLost;
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::TooManyRedirectsError:
        return TransportError::Kind::redirected;
    case QNetworkReply::UnknownContentError:
        // With a status below 400 this is the decoder's: the body did not decompress.
        return TransportError::Kind::damagedContent;
    default:
        // Also OperationCanceledError, with which Qt reports some aborts of its own: the caller did
        // not cancel, so they are failures like any other. Ours never come here: a cancel and our
        // own stops are recorded before the abort.
        return TransportError::Kind::other;
    }
}

} // namespace

Transfer::Transfer(std::shared_ptr<QNetworkAccessManager> manager, const Request &request)
    : manager_(std::move(manager))
    , reply_(nullptr, &deleteLater)
    , redirects_(request.redirects)
    , idleTimeout_(request.idleTimeout)
    , maxBodyBytes_(request.maxBodyBytes)
    , readBufferBytes_(request.readBufferBytes) {
    QNetworkRequest networkRequest(request.url);
    for (const auto &[name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                redirects_ == Redirects::sameOrigin
                                    ? QNetworkRequest::SameOriginRedirectPolicy
                                    : QNetworkRequest::ManualRedirectPolicy);
    // No transfer time-out of Qt's own: ours are told apart from a cancel.
    networkRequest.setTransferTimeout(0);
    reply_.reset(request.body.isEmpty() && request.method == "GET"
                     ? manager_->get(networkRequest)
                     : manager_->sendCustomRequest(networkRequest, request.method, request.body));
    reply_->setReadBufferSize(readBufferBytes_);
    // Qt 6.4 starts a request with a body on a later turn and loses a read buffer size set before
    // that, so the connection would never pause for a reader that pauses. Set again on the turn after
    // the start, it reaches the connection before the first byte of the answer.
    QMetaObject::invokeMethod(
        &context_, [this] { reply_->setReadBufferSize(readBufferBytes_); }, Qt::QueuedConnection);

    idleTimer_ = new QTimer(&context_);
    idleTimer_->setSingleShot(true);
    QObject::connect(idleTimer_, &QTimer::timeout, &context_,
                     [this] { fail(TransportError::Kind::timedOut); });
    QObject::connect(reply_.get(), &QNetworkReply::metaDataChanged, &context_, [this] { onHead(); });
    QObject::connect(reply_.get(), &QNetworkReply::readyRead, &context_, [this] { onBytes(); });
    QObject::connect(reply_.get(), &QNetworkReply::uploadProgress, &context_, [this] { onProgress(); });
    QObject::connect(reply_.get(), &QNetworkReply::finished, &context_, [this] {
        // A whole response is never failed afterwards by a timer that was already due.
        idleTimer_->stop();
        wake();
    });
    if (request.deadline) {
        auto *deadline = new QTimer(&context_);
        deadline->setSingleShot(true);
        QObject::connect(deadline, &QTimer::timeout, &context_,
                         [this] { fail(TransportError::Kind::timedOut); });
        QObject::connect(reply_.get(), &QNetworkReply::finished, deadline, &QTimer::stop);
        deadline->start(*request.deadline);
    }
}

Transfer::~Transfer() {
    abort();
}

void Transfer::onHead() {
    const std::optional<int> status = statusCode();
    if (status && *status >= 300 && *status <= 399) {
        if (redirects_ == Redirects::none)
            return fail(TransportError::Kind::redirected);
        redirectHeads_.append(reply_->rawHeaderPairs());
        // Not the answer yet: Qt follows this redirect (the answer's head comes next) or ends the
        // transfer, with its refusal or with this answer when it has nowhere to go.
        return onProgress();
    }
    headSeen_ = true;
    if (maxBodyBytes_) {
        const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > *maxBodyBytes_)
            return fail(TransportError::Kind::bodyTooLarge, *maxBodyBytes_);
    }
    onProgress();
}

void Transfer::onBytes() {
    // Checked as the bytes arrive, not when the reader comes for them: the reader may be slow or
    // paused, and the connection must stop at the cap, not after it.
    const qint64 unread = unreadBytes();
    peakUnread_ = std::max(peakUnread_, unread);
    if (maxBodyBytes_ && received_ + unread > *maxBodyBytes_)
        return fail(TransportError::Kind::bodyTooLarge, *maxBodyBytes_);
    onProgress();
}

void Transfer::onProgress() {
    if (idleTimer_->isActive())
        idleTimer_->start(idleTimeout_);
    wake();
}

void Transfer::fail(TransportError::Kind kind, qint64 limit) {
    if (!failure_)
        failure_ = Failure{kind, limit};
    abort();
}

void Transfer::abort() {
    idleTimer_->stop();
    if (!reply_->isFinished())
        reply_->abort();
}

void Transfer::wake() {
    if (auto wakeup = std::exchange(wakeup_, nullptr))
        wakeup->wake();
}

std::optional<int> Transfer::statusCode() const {
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return std::nullopt;
    return status.toInt();
}

HeaderList Transfer::headers() const {
    return withoutRedirectValues(reply_->rawHeaderPairs(), redirectHeads_);
}

qint64 Transfer::unreadBytes() const {
    // An aborted reply is closed and holds nothing more.
    return reply_->isOpen() ? reply_->bytesAvailable() : 0;
}

QCoro::Task<void> Transfer::waitForProgress(std::stop_token stop) {
    auto wakeup = Wakeup::make();
    wakeup_ = wakeup;
    // Runs only while the reader waits, so a reader that pauses does not time its own transfer out.
    idleTimer_->start(idleTimeout_);
    try {
        co_await wakeup->wait(stop);
    } catch (const CancelledError &) {
        cancel();
        throw;
    }
    idleTimer_->stop();
}

void Transfer::cancel() {
    cancelled_ = true;
    abort();
}

void Transfer::throwIfCancelled(const std::stop_token &stop) {
    if (stop.stop_requested() && !cancelled_)
        cancel();
    if (cancelled_)
        throw CancelledError();
}

QCoro::Task<void> Transfer::waitForHead(std::stop_token stop) {
    throwIfCancelled(stop);
    while (!headSeen_ && !failure_ && !reply_->isFinished())
        co_await waitForProgress(stop);
    if (failure_ || !headSeen_)
        throwIfFailed();
}

QByteArray Transfer::takeAvailable() {
    QByteArray bytes = reply_->isOpen() ? reply_->readAll() : QByteArray();
    received_ += bytes.size();
    return bytes;
}

QCoro::Task<std::optional<QByteArray>> Transfer::read(std::stop_token stop) {
    while (true) {
        throwIfCancelled(stop);
        QByteArray bytes = takeAvailable();
        if (!bytes.isEmpty())
            co_return bytes;
        if (failure_ || reply_->isFinished()) {
            throwIfFailed();
            co_return std::nullopt;
        }
        co_await waitForProgress(stop);
    }
}

void Transfer::throwIfFailed() const {
    if (failure_)
        throw TransportError(failure_->kind, 0, failure_->limit);
    const QNetworkReply::NetworkError error = reply_->error();
    if (error == QNetworkReply::NoError)
        return;
    const std::optional<int> status = statusCode();
    if (status && *status >= 400 && isStatusError(error))
        return;
    throw TransportError(kindOf(error), int(error));
}

QCoro::Task<Response> send(std::shared_ptr<QNetworkAccessManager> manager, Request request,
                           std::stop_token stop) {
    assertMainThread("Http::send");
    if (stop.stop_requested())
        throw CancelledError();
    Transfer transfer(std::move(manager), request);
    co_await transfer.waitForHead(stop);
    QByteArray body;
    while (std::optional<QByteArray> chunk = co_await transfer.read(stop))
        body += *chunk;
    Response response{transfer.statusCode(), transfer.headers(), std::move(body)};
    co_return response;
}

} // namespace Platform::Http
