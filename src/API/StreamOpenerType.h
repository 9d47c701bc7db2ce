#pragma once
// The transport of streamed replies: the response head as soon as it arrives, then the body chunk by
// chunk, so the event-stream reader handles each line as it comes and a slow reader slows the
// connection instead of growing a buffer. Main thread.
#include "API/RequestMakerType.h"

#include <memory>

namespace API {

class ResponseBodyStream {
public:
    virtual ~ResponseBodyStream() = default;
    // The next bytes of the body (never empty), nothing at its end. Throws TransportError when the
    // transfer fails, or CancelledError once stop is requested (the transfer is then stopped).
    // Destroying the stream stops the transfer.
    virtual QCoro::Task<std::optional<QByteArray>> read(std::stop_token stop = {}) = 0;
};

struct StreamedResponse {
    std::optional<int> statusCode; // absent when the response is not an HTTP response
    HeaderList headers;
    std::unique_ptr<ResponseBodyStream> body;
};

class StreamOpenerType {
public:
    virtual ~StreamOpenerType() = default;
    // Sends the request and returns once the response head has arrived. Throws TransportError, or
    // CancelledError once stop is requested.
    virtual QCoro::Task<StreamedResponse> open(Request request, std::stop_token stop = {}) = 0;
};

} // namespace API
