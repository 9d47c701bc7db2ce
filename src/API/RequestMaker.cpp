#include "API/RequestMaker.h"

#include "API/NetworkTransfer.h"

#include "Platform/Async/MainThread.h"

#include <QNetworkAccessManager>

namespace API {

std::optional<QByteArray> headerValue(const HeaderList &headers, QByteArrayView name) {
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

std::shared_ptr<QNetworkAccessManager> makeNetworkAccessManager() {
    return std::shared_ptr<QNetworkAccessManager>(
        new QNetworkAccessManager, [](QNetworkAccessManager *manager) { manager->deleteLater(); });
}

RequestMaker::RequestMaker(std::shared_ptr<QNetworkAccessManager> manager)
    : manager_(std::move(manager)) {}

QCoro::Task<Response> RequestMaker::makeDataRequest(Request request, std::stop_token stop) {
    Platform::assertMainThread("RequestMaker::makeDataRequest");
    if (stop.stop_requested())
        throw Platform::CancelledError();
    NetworkTransfer transfer(*manager_, request);
    QByteArray body;
    while (!transfer.isFinished()) {
        co_await transfer.waitForProgress(stop);
        body += transfer.takeAvailable();
    }
    body += transfer.takeAvailable();
    transfer.throwIfFailed();
    co_return Response{transfer.statusCode(), transfer.headers(), std::move(body)};
}

QNetworkCookieJar *RequestMaker::cookieStorage() const {
    return manager_->cookieJar();
}

namespace {
class NetworkBodyStream final : public ResponseBodyStream {
public:
    explicit NetworkBodyStream(std::unique_ptr<NetworkTransfer> transfer)
        : transfer_(std::move(transfer)) {}

    QCoro::Task<std::optional<QByteArray>> read(std::stop_token stop) override {
        while (true) {
            QByteArray bytes = transfer_->takeAvailable();
            if (!bytes.isEmpty())
                co_return bytes;
            if (transfer_->isFinished()) {
                transfer_->throwIfFailed();
                co_return std::nullopt;
            }
            co_await transfer_->waitForProgress(stop);
        }
    }

private:
    std::unique_ptr<NetworkTransfer> transfer_;
};
} // namespace

StreamOpener::StreamOpener(std::shared_ptr<QNetworkAccessManager> manager)
    : manager_(std::move(manager)) {}

QCoro::Task<StreamedResponse> StreamOpener::open(Request request, std::stop_token stop) {
    Platform::assertMainThread("StreamOpener::open");
    if (stop.stop_requested())
        throw Platform::CancelledError();
    // A streamed body has no size limit of its own; the reader bounds its lines.
    request.maxResponseBytes = 0;
    auto transfer = std::make_unique<NetworkTransfer>(*manager_, request, readBufferSize);
    while (!transfer->hasHead() && !transfer->isFinished())
        co_await transfer->waitForProgress(stop);
    if (!transfer->hasHead())
        transfer->throwIfFailed();
    StreamedResponse response{transfer->statusCode(), transfer->headers(), nullptr};
    response.body = std::make_unique<NetworkBodyStream>(std::move(transfer));
    co_return response;
}

} // namespace API
