/*
 * Sends one JSON body as a POST and reduces whatever comes back to the three results a sender acts
 * on. A transport failure and an HTTP status both end in an IntakeAnswer; a cancellation is not
 * caught here and reaches the caller.
 */
#include "Platform/Telemetry/IntakeUpload.h"

#include "Platform/Http/Transfer.h"

namespace Platform {

namespace {
constexpr std::chrono::milliseconds idleTimeout{30'000};
constexpr std::chrono::milliseconds deadline{60'000};

IntakeAnswer::Result resultOf(int status) {
    if (status >= 200 && status <= 299)
        return IntakeAnswer::Result::accepted;
    // 408 and 429 refuse the moment, not the content.
    if (status >= 400 && status <= 499 && status != 408 && status != 429)
        return IntakeAnswer::Result::refused;
    // Everything else may pass with time: 302, 429, 503, and the 0 that stands for no status.
    return IntakeAnswer::Result::unavailable;
}
} // namespace

QCoro::Task<IntakeAnswer> uploadToIntake(std::shared_ptr<QNetworkAccessManager> network, QUrl endpoint,
                                         QByteArray json, qint64 maxAnswerBytes, std::stop_token stop) {
    Http::Request request;
    request.url = std::move(endpoint);
    request.method = QByteArrayLiteral("POST");
    request.headers = {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
    request.body = std::move(json);
    // A redirect is not followed, so its 3xx status falls through resultOf to unavailable and the
    // sender keeps its content.
    request.redirects = Http::Redirects::none;
    request.idleTimeout = idleTimeout;
    request.deadline = deadline;
    request.maxBodyBytes = maxAnswerBytes;
    int status = 0;
    try {
        const Http::Response response =
            co_await Http::send(std::move(network), std::move(request), std::move(stop));
        status = response.statusCode.value_or(0);
    } catch (const Http::TransportError &) {
        co_return IntakeAnswer{IntakeAnswer::Result::unavailable, 0};
    }
    co_return IntakeAnswer{resultOf(status), status};
}

} // namespace Platform
