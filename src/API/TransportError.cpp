/*
 * Translates failures of the platform's HTTP helper into the client's error types and builds their
 * texts. rethrowFrom picks the type and kind, and the constructor passes the text from describe to
 * the base class. A time-out with code 0 reads "TransportError.timedOut (network error 0)".
 */
#include "API/TransportError.h"

#include "Platform/Http/TransportError.h"

namespace API {

namespace {
const char *kindName(TransportError::Kind kind) {
    switch (kind) {
    case TransportError::Kind::timedOut:
        return "timedOut";
    case TransportError::Kind::connectionLost:
        return "connectionLost";
    case TransportError::Kind::redirected:
        return "redirected";
    case TransportError::Kind::damagedContent:
        return "damagedContent";
    case TransportError::Kind::other:
        // Leaves the switch for the shared return below, which also names a value outside the
        // enumerators.
        break;
    }
    return "other";
}

std::string describe(TransportError::Kind kind, int networkError) {
    return std::string("TransportError.") + kindName(kind) + " (network error " +
           std::to_string(networkError) + ")";
}
} // namespace

TransportError::TransportError(Kind kind, int networkError)
    : Error(describe(kind, networkError))
    , kind_(kind)
    , networkError_(networkError) {}

// Each path ends in a throw, as [[noreturn]] demands; callers go on after their catch block as if
// it cannot be passed.
void TransportError::rethrowFrom(const Platform::Http::TransportError &error) {
    using From = Platform::Http::TransportError::Kind;
    const auto as = [&error](Kind kind) { return TransportError(kind, error.networkError()); };
    switch (error.kind()) {
    case From::bodyTooLarge:
        // This type does not derive from TransportError, so a handler for TransportError alone
        // does not catch an oversized body.
        throw ResponseTooLargeError(error.limit());
    case From::timedOut:
        throw as(Kind::timedOut);
    case From::connectionLost:
        throw as(Kind::connectionLost);
    case From::redirected:
        throw as(Kind::redirected);
    case From::damagedContent:
        throw as(Kind::damagedContent);
    case From::other:
        break;
    }
    throw as(Kind::other);
}

ResponseTooLargeError::ResponseTooLargeError(qint64 limit)
    : Error("the response body is larger than the limit of " + std::to_string(limit) + " bytes") {}

} // namespace API
