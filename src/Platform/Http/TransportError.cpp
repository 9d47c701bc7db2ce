/*
 * Builds the error's text and its kind names for a transport failure. The text is composed once,
 * at construction, from the kind, the network error and any cap.
 */
#include "Platform/Http/TransportError.h"

namespace Platform::Http {

namespace {
// A limit of 0 or less means no cap was passed and is left out: bodyTooLarge with 0 and 4096 gives
// "TransportError.bodyTooLarge (network error 0) past 4096 bytes".
std::string describe(TransportError::Kind kind, int networkError, qint64 limit) {
    std::string text = std::string("TransportError.") + TransportError::kindName(kind) + " (network error " +
                       std::to_string(networkError) + ")";
    if (limit > 0)
        text += " past " + std::to_string(limit) + " bytes";
    return text;
}
} // namespace

TransportError::TransportError(Kind kind, int networkError, qint64 limit)
    : Error(describe(kind, networkError, limit))
    , kind_(kind)
    , networkError_(networkError)
    , limit_(limit) {}

const char *TransportError::kindName(Kind kind) {
    switch (kind) {
    case Kind::timedOut:
        return "timedOut";
    case Kind::connectionLost:
        return "connectionLost";
    case Kind::redirected:
        return "redirected";
    case Kind::damagedContent:
        return "damagedContent";
    case Kind::bodyTooLarge:
        return "bodyTooLarge";
    // Leaves the switch so that a value outside the enum also ends as "other".
    case Kind::other:
        break;
    }
    return "other";
}

} // namespace Platform::Http
