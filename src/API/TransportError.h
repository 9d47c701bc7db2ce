#pragma once
// A transfer that failed before a whole response arrived, as the backend client reports it: mapped
// from the platform request helper's error (Platform/Http/TransportError.h). A cancel through the
// caller's stop token is not a failure and comes as Platform::CancelledError instead. what() names
// the kind and Qt's error code, never the URL or a header.
#include "Platform/Async/Error.h"

namespace Platform::Http {
class TransportError;
}

namespace API {

class TransportError : public Platform::Error {
public:
    enum class Kind {
        timedOut, // no progress within the time-out, or the request's deadline passed
        connectionLost,
        redirected,     // a redirect to another origin, refused
        damagedContent, // a body that does not decompress
        other           // anything else, among it Qt giving the transfer up on its own
    };

    TransportError(Kind kind, int networkError = 0);
    Kind kind() const { return kind_; }
    // QNetworkReply::NetworkError, 0 when the failure is ours (a time-out, a cap).
    int networkError() const { return networkError_; }

    // The client's error for a failure of the platform's request helper: ResponseTooLargeError for a
    // body past its cap, else a TransportError of the same kind.
    [[noreturn]] static void rethrowFrom(const Platform::Http::TransportError &error);

private:
    Kind kind_;
    int networkError_;
};

// A response body beyond the client's limit; the transfer was stopped.
class ResponseTooLargeError : public Platform::Error {
public:
    explicit ResponseTooLargeError(qint64 limit);
};

// An id that cannot be one path segment (empty, "." or ".."); nothing was sent.
class InvalidPathComponentError : public Platform::Error {
public:
    using Error::Error;
};

} // namespace API
