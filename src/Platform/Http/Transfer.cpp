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

bool sameOrigin(const QUrl &a, const QUrl &b) {
    const auto port = [](const QUrl &url) { return url.port(url.scheme() == u"https" ? 443 : 80); };
    return a.scheme() == b.scheme() && a.host() == b.host() && port(a) == port(b);
}

} // namespace

Transfer::Transfer(std::shared_ptr<QNetworkAccessManager> manager, const Request &request)
    : manager_(std::move(manager))
    , reply_(nullptr, &deleteLater)
    , networkRequest_(request.url)
    , method_(request.method)
    , body_(request.body)
    , redirects_(request.redirects)
    , idleTimeout_(request.idleTimeout)
    , maxBodyBytes_(request.maxBodyBytes)
    , readBufferBytes_(request.readBufferBytes) {
    for (const auto &[name, value] : request.headers)
        networkRequest_.setRawHeader(name, value);
    // Qt, following a redirect of a request with a body, sends the body again within the same reply
    // and now and then fails that reply afterwards with UnknownNetworkError (its count of the bytes
    // sent still holds the first leg's), though the answer had arrived whole. Such a request follows
    // its redirects here instead, each leg a reply of its own.
    followsItself_ = redirects_ == Redirects::sameOrigin && !sendsWithoutBody();
    networkRequest_.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                 redirects_ == Redirects::sameOrigin && !followsItself_
                                     ? QNetworkRequest::SameOriginRedirectPolicy
                                     : QNetworkRequest::ManualRedirectPolicy);
    // No transfer time-out of Qt's own: ours are told apart from a cancel.
    networkRequest_.setTransferTimeout(0);
    redirectsLeft_ = networkRequest_.maximumRedirectsAllowed();

    idleTimer_ = new QTimer(&context_);
    idleTimer_->setSingleShot(true);
    QObject::connect(idleTimer_, &QTimer::timeout, &context_,
                     [this] { fail(TransportError::Kind::timedOut); });
    if (request.deadline) {
        deadline_ = new QTimer(&context_);
        deadline_->setSingleShot(true);
        QObject::connect(deadline_, &QTimer::timeout, &context_,
                         [this] { fail(TransportError::Kind::timedOut); });
        deadline_->start(*request.deadline);
    }
    start();
}

bool Transfer::sendsWithoutBody() const {
    return body_.isEmpty() && method_ == "GET";
}

void Transfer::start() {
    reply_.reset(sendsWithoutBody() ? manager_->get(networkRequest_)
                                    : manager_->sendCustomRequest(networkRequest_, method_, body_));
    reply_->setReadBufferSize(readBufferBytes_);
    // Qt 6.4 starts a request with a body on a later turn and loses a read buffer size set before
    // that, so the connection would never pause for a reader that pauses. Set again on the turn after
    // the start, it reaches the connection before the first byte of the answer.
    QMetaObject::invokeMethod(
        reply_.get(), [reply = reply_.get(), bytes = readBufferBytes_] { reply->setReadBufferSize(bytes); },
        Qt::QueuedConnection);

    QObject::connect(reply_.get(), &QNetworkReply::metaDataChanged, &context_, [this] { onHead(); });
    QObject::connect(reply_.get(), &QNetworkReply::readyRead, &context_, [this] { onBytes(); });
    QObject::connect(reply_.get(), &QNetworkReply::uploadProgress, &context_, [this] { onProgress(); });
    QObject::connect(reply_.get(), &QNetworkReply::finished, &context_, [this] {
        // A whole response is never failed afterwards by a timer that was already due.
        idleTimer_->stop();
        if (deadline_)
            deadline_->stop();
        wake();
    });
}

Transfer::~Transfer() {
    abort();
}

void Transfer::onHead() {
    const std::optional<int> status = statusCode();
    if (status && *status >= 300 && *status <= 399) {
        if (redirects_ == Redirects::none)
            return fail(TransportError::Kind::redirected);
        if (!followsItself_) {
            redirectHeads_.append(reply_->rawHeaderPairs());
            // Not the answer yet: Qt follows this redirect (the answer's head comes next) or ends the
            // transfer, with its refusal or with this answer when it has nowhere to go.
            return onProgress();
        }
        if (takeRedirect(*status))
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

bool Transfer::takeRedirect(int status) {
    // Followed as Qt follows them: a 307 or 308 sends the request again, a 301, 302 or 303 asks with
    // a GET. Any other 3xx, or one without a place to go, is the answer.
    const QUrl location = QUrl::fromEncoded(reply_->rawHeader("Location"));
    const bool again = status == 307 || status == 308;
    if (!(again || status == 301 || status == 302 || status == 303) || !location.isValid())
        return false;
    const QUrl target = reply_->url().resolved(location);
    if (!sameOrigin(target, reply_->url()) || redirectsLeft_ <= 0) {
        fail(TransportError::Kind::redirected);
        return true;
    }
    networkRequest_.setUrl(target);
    if (!again && method_ != "HEAD") {
        method_ = QByteArrayLiteral("GET");
        body_.clear();
        networkRequest_.setRawHeader("Content-Type", QByteArray());
    }
    --redirectsLeft_;
    followRedirect();
    return true;
}

void Transfer::followRedirect() {
    // The redirect's own body is nobody's, and it may never end: its reply ends at its head, so that
    // such a body can neither hold the request nor, arriving byte by byte, keep its idle time-out
    // from ever running out. Its connection closes with it; the next leg takes another.
    QObject::disconnect(reply_.get(), nullptr, &context_, nullptr);
    reply_->abort();
    start();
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
