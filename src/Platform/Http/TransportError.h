#pragma once
// A request of the platform's request helper that ended without a whole, acceptable response. A
// cancel through the caller's stop token is no failure and comes as Platform::CancelledError instead.
// what() names the kind, Qt's error code and the cap that was passed, never the URL, a header or
// the body. Callers map it to their own errors (the backend client's TransportError, IdentityError).
#include "Platform/Async/Error.h"

namespace Platform::Http {

class TransportError : public Error {
public:
    enum class Kind {
        timedOut,       // no progress within the idle time-out, or the deadline passed
        connectionLost, // the connection ended before the whole response
        redirected,     // a redirect the request does not allow (any 3xx, or one to another origin)
        damagedContent, // the body could not be decoded (a broken compressed body)
        bodyTooLarge,   // the body passed the request's cap; the rest was not read
        other           // anything else, among it Qt giving the transfer up on its own
    };

    // networkError: QNetworkReply::NetworkError, 0 when the failure is ours. limit: the cap that was
    // passed, for bodyTooLarge.
    TransportError(Kind kind, int networkError = 0, qint64 limit = 0);

    Kind kind() const { return kind_; }
    int networkError() const { return networkError_; }
    qint64 limit() const { return limit_; }

    static const char *kindName(Kind kind);

private:
    Kind kind_;
    int networkError_;
    qint64 limit_;
};

} // namespace Platform::Http
