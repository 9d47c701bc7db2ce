#pragma once
// A streamed request the reader refused before any stream existed. The body travels with the error
// for the caller to map (the backend client turns it into its own error); it is read up to a limit,
// so a hostile or broken endpoint cannot make us hold an unbounded error page. what() names the case
// and the status only, never the body.
#include "Platform/Async/Error.h"

#include <QByteArray>

namespace EventSource {

class EventSourceError : public Platform::Error {
public:
    enum class Kind {
        notHTTPResponse, // the response is not an HTTP response
        httpError        // the status code is outside 200 to 299
    };

    static EventSourceError notHTTPResponse(QByteArray body, bool bodyTruncated);
    static EventSourceError httpError(int statusCode, QByteArray body, bool bodyTruncated);

    Kind kind() const { return kind_; }
    // 0 for notHTTPResponse.
    int statusCode() const { return statusCode_; }
    const QByteArray &body() const { return body_; }
    // The body went on past the limit; body() holds its beginning.
    bool isBodyTruncated() const { return bodyTruncated_; }

private:
    EventSourceError(Kind kind, std::string what, int statusCode, QByteArray body, bool bodyTruncated);

    Kind kind_;
    int statusCode_;
    QByteArray body_;
    bool bodyTruncated_;
};

} // namespace EventSource
