// The transcription upload: a multipart form outside the common routine, so that it gets its own
// time-out and does not touch the last-response record.
#include "API/API.h"
#include "API/Constants.h"
#include "API/Multipart.h"

#include <QUuid>

namespace API {

QCoro::Task<SpeechToTextResponse> API::speechToText(QByteArray recordingData, std::optional<QString> language,
                                                    std::stop_token stop) {
    Platform::assertMainThread("API::speechToText");
    Request request;
    request.url = url({"transcribe"});
    request.method = QByteArrayLiteral("POST");
    request.timeout = options_.transcriptionTimeout;
    request.maxResponseBytes = options_.maxResponseBytes;
    // New for every upload, so concurrent uploads never share one.
    const QString boundary = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // Built before the token is asked for: a field the form cannot carry sends nothing.
    request.body =
        Multipart::multipartBody(boundary, Multipart::transcriptionFields(language, recordingData));
    request.headers = co_await headers("multipart/form-data; boundary=" + boundary.toLatin1(), true);
    if (stop.stop_requested())
        throw Platform::CancelledError();

    const QUrl requested = request.url;
    Response response = co_await requestMaker_->makeDataRequest(std::move(request), std::move(stop));
    if (!response.statusCode)
        throw APIError::notHTTPResponse();
    const int status = *response.statusCode;
    if (status < 200 || status > 299) {
        std::optional<QString> requestId;
        if (const auto value = headerValue(response.headers, Constants::RequestIdHeaderName))
            requestId = QString::fromUtf8(*value);
        // The transport refuses redirects to another origin, so the requested URL is the response's.
        throw APIError::codeError(status, std::move(response.body), std::move(requestId), requested);
    }
    co_return apiDecoder.decode<SpeechToTextResponse>(response.body);
}

} // namespace API
