/*
 * Carries the client's requests over the platform's HTTP helper, either as one whole response or
 * as a head followed by body chunks. Both paths copy the request through platformRequest and then
 * set their own limits: the whole-response path adds a deadline and a body cap, the streaming path
 * clears both and bounds the read buffer. The helper's transport errors are caught around the
 * awaits and rethrown as the client's own, while other exceptions, such as a cancel, pass through
 * unchanged.
 */
#include "API/RequestMaker.h"

#include "API/TransportError.h"

#include "Platform/Async/MainThread.h"
#include "Platform/Http/Transfer.h"

#include <QNetworkAccessManager>

namespace API {

// The first match wins, so a repeated header yields its earliest value. A header that is present
// but empty gives an empty array, not nullopt.
std::optional<QByteArray> headerValue(const HeaderList &headers, QByteArrayView name) {
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

std::shared_ptr<QNetworkAccessManager> makeNetworkAccessManager() {
    // The deleter leaves deletion to the event loop, so the last owner may let go while one of the
    // manager's signals is still being delivered.
    return std::shared_ptr<QNetworkAccessManager>(
        new QNetworkAccessManager, [](QNetworkAccessManager *manager) { manager->deleteLater(); });
}

namespace {
// Leaves the deadline, body cap and read buffer alone, because the two callers set these
// differently.
Platform::Http::Request platformRequest(const Request &request) {
    Platform::Http::Request sent;
    sent.url = request.url;
    sent.method = request.method;
    sent.headers = request.headers;
    sent.body = request.body;
    sent.redirects = Platform::Http::Redirects::sameOrigin;
    sent.idleTimeout = request.timeout;
    return sent;
}
} // namespace

RequestMaker::RequestMaker(std::shared_ptr<QNetworkAccessManager> manager)
    : manager_(std::move(manager)) {}

QCoro::Task<Response> RequestMaker::makeDataRequest(Request request, std::stop_token stop) {
    Platform::assertMainThread("RequestMaker::makeDataRequest");
    Platform::Http::Request sent = platformRequest(request);
    sent.deadline = request.deadline;
    sent.maxBodyBytes = request.maxResponseBytes;
    // Declared outside the try so that it outlives it. rethrowFrom never returns, so the value is
    // set whenever the code after the catch runs.
    std::optional<Platform::Http::Response> response;
    try {
        response = co_await Platform::Http::send(manager_, std::move(sent), std::move(stop));
    } catch (const Platform::Http::TransportError &error) {
        TransportError::rethrowFrom(error);
    }
    co_return Response{response->statusCode, std::move(response->headers), std::move(response->body)};
}

QNetworkCookieJar *RequestMaker::cookieStorage() const {
    return manager_->cookieJar();
}

namespace {
class NetworkBodyStream final : public ResponseBodyStream {
public:
    explicit NetworkBodyStream(std::unique_ptr<Platform::Http::Transfer> transfer)
        : transfer_(std::move(transfer)) {}

    QCoro::Task<std::optional<QByteArray>> read(std::stop_token stop) override {
        try {
            co_return co_await transfer_->read(std::move(stop));
        } catch (const Platform::Http::TransportError &error) {
            TransportError::rethrowFrom(error);
        }
    }

private:
    std::unique_ptr<Platform::Http::Transfer> transfer_;
};
} // namespace

StreamOpener::StreamOpener(std::shared_ptr<QNetworkAccessManager> manager)
    : manager_(std::move(manager)) {}

QCoro::Task<StreamedResponse> StreamOpener::open(Request request, std::stop_token stop) {
    Platform::assertMainThread("StreamOpener::open");
    if (stop.stop_requested())
        throw Platform::CancelledError();
    // A streamed reply runs as long as the backend writes: the idle time-out only, and no body cap;
    // what it holds unread is bounded by the read buffer instead.
    Platform::Http::Request sent = platformRequest(request);
    sent.deadline.reset();
    sent.maxBodyBytes.reset();
    sent.readBufferBytes = readBufferSize;
    auto transfer = std::make_unique<Platform::Http::Transfer>(manager_, sent);
    try {
        co_await transfer->waitForHead(stop);
    } catch (const Platform::Http::TransportError &error) {
        TransportError::rethrowFrom(error);
    }
    // The status and headers are read before the transfer moves into the stream; after the move
    // the pointer is null.
    StreamedResponse response{transfer->statusCode(), transfer->headers(), nullptr};
    response.body = std::make_unique<NetworkBodyStream>(std::move(transfer));
    co_return response;
}

} // namespace API
