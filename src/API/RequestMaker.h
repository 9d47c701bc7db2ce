#pragma once
// The real transport: the platform's request helper (Platform/Http) on one QNetworkAccessManager per
// process, shared by the request maker and the stream opener so that cookies the backend sets travel
// with every later request. Redirects are followed within the request's origin only, so the token
// never goes to another host. Main thread.
#include "API/RequestMakerType.h"
#include "API/StreamOpenerType.h"

#include <memory>

class QNetworkAccessManager;

namespace API {

class RequestMaker final : public RequestMakerType {
public:
    explicit RequestMaker(std::shared_ptr<QNetworkAccessManager> manager);
    QCoro::Task<Response> makeDataRequest(Request request, std::stop_token stop = {}) override;
    QNetworkCookieJar *cookieStorage() const override;

private:
    std::shared_ptr<QNetworkAccessManager> manager_;
};

class StreamOpener final : public StreamOpenerType {
public:
    // A stalled reader stalls the connection once this much is buffered: a consumer that stops
    // pulling pauses the server instead of filling memory.
    static constexpr qint64 readBufferSize = 1024 * 1024;

    explicit StreamOpener(std::shared_ptr<QNetworkAccessManager> manager);
    QCoro::Task<StreamedResponse> open(Request request, std::stop_token stop = {}) override;

private:
    std::shared_ptr<QNetworkAccessManager> manager_;
};

// The manager both share; made once per process by whoever builds the client.
std::shared_ptr<QNetworkAccessManager> makeNetworkAccessManager();

} // namespace API
