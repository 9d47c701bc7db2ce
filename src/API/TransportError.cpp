#include "API/TransportError.h"

namespace API {

namespace {
std::string describe(TransportError::Kind kind, int networkError) {
    const char *name = "other";
    switch (kind) {
    case TransportError::Kind::cancelled:
        name = "cancelled";
        break;
    case TransportError::Kind::timedOut:
        name = "timedOut";
        break;
    case TransportError::Kind::connectionLost:
        name = "connectionLost";
        break;
    case TransportError::Kind::other:
        break;
    }
    return std::string("TransportError.") + name + " (network error " + std::to_string(networkError) + ")";
}
} // namespace

TransportError::TransportError(Kind kind, int networkError)
    : Error(describe(kind, networkError))
    , kind_(kind)
    , networkError_(networkError) {}

ResponseTooLargeError::ResponseTooLargeError(qint64 limit)
    : Error("the response body is larger than the limit of " + std::to_string(limit) + " bytes") {}

} // namespace API
