/*
 * Gives each failure kind two texts: a fixed identifier passed to the base error, and a sentence
 * for the user from errorDescription.
 */
#include "Vantrel/Intents/IntentsError.h"

namespace Vantrel {

namespace {

// Has no default case, so a compiler that checks switches over enums can point out a kind added
// without a name. The last return serves values outside the enum.
const char *name(IntentsError::Kind kind) {
    switch (kind) {
    case IntentsError::Kind::notLoggedIn:
        return "notLoggedIn";
    case IntentsError::Kind::noResponse:
        return "noResponse";
    case IntentsError::Kind::noModel:
        return "noModel";
    case IntentsError::Kind::erroredOut:
        return "erroredOut";
    case IntentsError::Kind::emptyResponse:
        return "emptyResponse";
    }
    return "unknown";
}

} // namespace

// The base is built before kind_, hence name() takes the parameter; noModel gives
// "IntentsError.noModel".
IntentsError::IntentsError(Kind kind)
    : Error(std::string("IntentsError.") + name(kind))
    , kind_(kind) {}

QString IntentsError::errorDescription() const {
    switch (kind_) {
    case Kind::notLoggedIn:
        return QStringLiteral("You are logged out. Please open the Vantrel app to log in.");
    case Kind::noResponse:
        return QStringLiteral("Did not receive a response from Vantrel. Please try again.");
    case Kind::noModel:
        return QStringLiteral("Can't determine the right Vantrel model to use. Please try again.");
    case Kind::erroredOut:
        return QStringLiteral("Your most recent request failed. Please try again.");
    case Kind::emptyResponse:
        return QStringLiteral("Received an empty response from Vantrel. Please try again.");
    }
    return {};
}

} // namespace Vantrel
