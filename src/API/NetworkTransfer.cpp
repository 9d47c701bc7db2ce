/*
 * Runs one HTTP request on Qt's network stack and lets a coroutine consume the reply piece by
 * piece. The constructor starts the request; Qt's signals then wake whoever is suspended in
 * waitForProgress, who can look at the head, take the bytes that arrived and check whether the
 * reply is finished. An idle timer runs only during such a wait. Time-out, cancellation and the
 * size limit all end in abort, and throwIfFailed turns the reply's final state into a
 * TransportError.
 */
#include "API/NetworkTransfer.h"

#include "API/TransportError.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace API {

namespace {
// Deletion is deferred to the event loop because the reply may be dropped while one of its own
// signals is still being delivered.
void deleteLater(QNetworkReply *reply) {
    if (reply)
        reply->deleteLater();
}

// Errors after which Qt still hands over a whole HTTP response (4xx and 5xx statuses); Qt reports a
// 400 as a protocol error, apart from the other 4xx statuses.
bool isHttpStatusError(QNetworkReply::NetworkError error) {
    // The range tests rely on the order of Qt's enum; a 404, for example, is ContentNotFoundError
    // and lies in the first range.
    return error == QNetworkReply::ProtocolInvalidOperationError ||
           (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
           (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}
} // namespace

NetworkTransfer::NetworkTransfer(QNetworkAccessManager &manager, const Request &request,
                                 qint64 readBufferSize)
    : reply_(nullptr, &deleteLater)
    , timeout_(request.timeout)
    , maxBytes_(request.maxResponseBytes) {
    QNetworkRequest networkRequest(request.url);
    for (const auto &[name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    // Redirects are followed only within the same scheme, host and port, so the headers set above
    // are not carried to another origin.
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                QNetworkRequest::SameOriginRedirectPolicy);
    // No transfer time-out of Qt's own: ours below is told apart from a cancel.
    networkRequest.setTransferTimeout(0);
    // QNetworkAccessManager::get is used only for a GET without a body; everything else goes out
    // with its method name as given.
    reply_.reset(request.body.isEmpty() && request.method == "GET"
                     ? manager.get(networkRequest)
                     : manager.sendCustomRequest(networkRequest, request.method, request.body));
    reply_->setReadBufferSize(readBufferSize);

    idleTimer_ = new QTimer(&context_);
    idleTimer_->setSingleShot(true);
    QObject::connect(idleTimer_, &QTimer::timeout, &context_, [this] {
        // Set before abort, which makes the reply report a cancelled operation; the flag is what
        // marks it as a time-out.
        timedOut_ = true;
        reply_->abort();
    });
    const auto progress = [this] {
        // Any progress restarts the full interval: with a 60 s limit, data at 50 s moves the
        // deadline to 110 s. An inactive timer is left alone, since nobody is waiting then.
        if (idleTimer_->isActive())
            idleTimer_->start(timeout_);
        wake();
    };
    QObject::connect(reply_.get(), &QNetworkReply::metaDataChanged, &context_, progress);
    QObject::connect(reply_.get(), &QNetworkReply::readyRead, &context_, progress);
    QObject::connect(reply_.get(), &QNetworkReply::uploadProgress, &context_, progress);
    QObject::connect(reply_.get(), &QNetworkReply::finished, &context_, [this] { wake(); });
}

NetworkTransfer::~NetworkTransfer() {
    abort();
}

void NetworkTransfer::wake() {
    // The member is cleared before waking, so a resumed coroutine can install its next wakeup
    // without losing it, and a burst of signals wakes a waiter once.
    if (auto wakeup = std::exchange(wakeup_, nullptr))
        wakeup->wake();
}

bool NetworkTransfer::isFinished() const {
    return reply_->isFinished();
}

bool NetworkTransfer::hasHead() const {
    return reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

std::optional<int> NetworkTransfer::statusCode() const {
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return std::nullopt;
    return status.toInt();
}

HeaderList NetworkTransfer::headers() const {
    HeaderList headers;
    for (const auto &[name, value] : reply_->rawHeaderPairs())
        headers.append({name, value});
    return headers;
}

// Progress made while nobody waits is not remembered, so take the available bytes and check
// isFinished before calling this. There is room for one waiter at a time.
QCoro::Task<void> NetworkTransfer::waitForProgress(std::stop_token stop) {
    auto wakeup = Platform::Wakeup::make();
    wakeup_ = wakeup;
    idleTimer_->start(timeout_);
    try {
        co_await wakeup->wait(stop);
    } catch (const Platform::CancelledError &) {
        cancelled_ = true;
        abort();
        throw;
    }
    // Stopped so that the time the caller spends on the data does not count as idle.
    idleTimer_->stop();
}

QByteArray NetworkTransfer::takeAvailable() {
    // Refuses an oversized body by its declared length before reading anything. A limit of zero or
    // less means no limit.
    if (received_ == 0 && maxBytes_ > 0) {
        const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBytes_) {
            abort();
            throw ResponseTooLargeError(maxBytes_);
        }
    }
    // An aborted reply is closed and has nothing more to give.
    QByteArray bytes = reply_->isOpen() ? reply_->readAll() : QByteArray();
    received_ += bytes.size();
    // The declared length may be absent, so the running total is checked too. With a limit of
    // 1000, chunks of 600 and 500 make 1100 and throw, dropping the second chunk; exactly 1000
    // passes.
    if (maxBytes_ > 0 && received_ > maxBytes_) {
        abort();
        throw ResponseTooLargeError(maxBytes_);
    }
    return bytes;
}

void NetworkTransfer::throwIfFailed() const {
    if (timedOut_)
        throw TransportError(TransportError::Kind::timedOut, int(reply_->error()));
    const QNetworkReply::NetworkError error = reply_->error();
    // An error status that came with a response is not a transport failure; the caller sees it
    // through statusCode and can still read the body.
    if (error == QNetworkReply::NoError || (isHttpStatusError(error) && hasHead()))
        return;
    switch (error) {
    case QNetworkReply::OperationCanceledError:
        throw TransportError(TransportError::Kind::cancelled, int(error));
    case QNetworkReply::TimeoutError:
        throw TransportError(TransportError::Kind::timedOut, int(error));
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionClosedError:
        throw TransportError(TransportError::Kind::connectionLost, int(error));
    default:
        throw TransportError(TransportError::Kind::other, int(error));
    }
}

void NetworkTransfer::abort() {
    // The timer goes first so it cannot fire for a reply that is being ended. Repeated calls do
    // nothing further once the reply is finished.
    idleTimer_->stop();
    if (!reply_->isFinished())
        reply_->abort();
}

} // namespace API
