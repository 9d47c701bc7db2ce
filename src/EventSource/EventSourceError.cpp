/*
 * Both factories go through the one private constructor, so a kind is set together with its
 * message and status.
 */
#include "EventSource/EventSourceError.h"

namespace EventSource {

EventSourceError::EventSourceError(Kind kind, std::string what, int statusCode, QByteArray body,
                                   bool bodyTruncated)
    : Error(std::move(what))
    , kind_(kind)
    , statusCode_(statusCode)
    , body_(std::move(body))
    , bodyTruncated_(bodyTruncated) {}

EventSourceError EventSourceError::notHTTPResponse(QByteArray body, bool bodyTruncated) {
    return {Kind::notHTTPResponse, "the event stream's response is not an HTTP response", 0, std::move(body),
            bodyTruncated};
}

// The status is not checked against 200 to 299 here; the caller decides that. A 503 gives a
// message ending in "has status 503".
EventSourceError EventSourceError::httpError(int statusCode, QByteArray body, bool bodyTruncated) {
    return {Kind::httpError, "the event stream's response has status " + std::to_string(statusCode),
            statusCode, std::move(body), bodyTruncated};
}

} // namespace EventSource
