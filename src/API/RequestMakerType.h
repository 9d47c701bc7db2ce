#pragma once
// The transport under the backend client, as interfaces, so unit tests fake the network and not the
// client. RequestMakerType performs one request and hands back the whole response; the streamed
// replies use StreamOpenerType (StreamOpenerType.h). Main thread.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>
#include <stop_token>

class QNetworkCookieJar;

namespace API {

// Headers in the order they are set; names as written.
using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// The value of the first header called name, matched without regard to letter case.
std::optional<QByteArray> headerValue(const HeaderList &headers, QByteArrayView name);

struct Request {
    QUrl url;
    QByteArray method = QByteArrayLiteral("GET");
    HeaderList headers;
    QByteArray body;
    // Longest wait for the next progress of the transfer (not the length of the whole transfer).
    std::chrono::milliseconds timeout{60'000};
    // Longest time for the whole exchange of a request that is not streamed, so that a server that
    // trickles its answer cannot hold the caller for ever; long enough for the largest body on a slow
    // link. Streamed replies have the time-out above only.
    std::chrono::milliseconds deadline{600'000};
    // A longer body stops the transfer with ResponseTooLargeError. Streamed replies are bounded by
    // their reader instead.
    qint64 maxResponseBytes = 64 * 1024 * 1024;
};

struct Response {
    // Absent when the response is not an HTTP response.
    std::optional<int> statusCode;
    HeaderList headers;
    QByteArray body;
};

class RequestMakerType {
public:
    virtual ~RequestMakerType() = default;
    // Throws TransportError, ResponseTooLargeError, or CancelledError once stop is requested. Redirects
    // are followed within the request's origin only.
    virtual QCoro::Task<Response> makeDataRequest(Request request, std::stop_token stop = {}) = 0;
    // The cookies of the backend's responses; nullptr when the transport keeps none.
    virtual QNetworkCookieJar *cookieStorage() const = 0;
};

} // namespace API
