#pragma once
// Inside the backend client: the streamed request, for the endpoint files that stream. It stays out
// of API.h so that the modules above the client do not compile the event-stream reader.
#include "API/API.h"
#include "EventSource/EventSource.h"
#include "Platform/Json/GrowingDocument.h"

namespace API {

static_assert(EventSource::LineSplitter::lineRoom >= JsonDocument::parseRoom);

// How a stream's data lines become values. Each event of a reply carries the whole message so far:
// only what it adds to the text is parsed and converted, and a line parsed whole is parsed where the
// reader holds it (with the room it keeps after every line), not copied first. The reader asks which
// long lines are parsed whole, to decode those away from the main thread; both functions share the
// one document the stream follows, used by one of them at a time.
template <typename Value>
EventSource::ValueDecoder<Value> streamDecoder() {
    const auto growing = std::make_shared<GrowingDocument>();
    return {QString::fromLatin1(JsonCodec<Value>::typeName),
            [growing](QByteArrayView data) {
                return apiDecoder.decode<Value>(data, growing.get(), EventSource::LineSplitter::lineRoom);
            },
            [growing](QByteArrayView data) {
                return !growing->repeatsLast(std::string_view(data.data(), std::size_t(data.size())));
            }};
}

// Posts body to url and returns once the response head has been accepted, with the values of the
// reply's data lines as they arrive. A refused status throws APIError (the body read up to the
// reader's limit, no request id), a response that is not HTTP APIError::notHTTPResponse; token,
// encoding and transport errors are thrown unchanged. The response is not recorded in
// lastAPIResponse. Cancelling through stop while the body streams ends the stream after what it has
// delivered; the consumer calls next() without that token. The end of the body ends the stream
// normally unless ending names the error of a body that ends without "[DONE]".
template <typename Value, typename Body>
QCoro::Task<Platform::AsyncStream<Value>> API::stream(Body body, QUrl url, std::stop_token stop,
                                                      EventSource::Ending ending) {
    QByteArray encoded = apiEncoder.encode(body);
    Request request = co_await streamRequest(std::move(encoded), url);
    if (stop.stop_requested())
        throw Platform::CancelledError();
    StreamedResponse response = co_await streamOpener_->open(std::move(request), stop);
    // Named before the co_await: g++ 12 mishandles temporaries inside one.
    const EventSource::EventSource reader;
    try {
        co_return co_await reader.objects(response.statusCode, std::move(response.body),
                                          streamDecoder<Value>(), std::move(stop), std::move(ending));
    } catch (const EventSource::EventSourceError &error) {
        throw refusedStream(error, url);
    }
}

} // namespace API
