/*
 * Turns the exception from a failed login into the sentence the alert shows. loginErrorMessage
 * rethrows it to learn its type: an Auth::AuthError gets fixed text by kind, except webAuthFailed,
 * whose underlying failure goes through webLoginMessage and webLoginErrorKind. Other exceptions
 * fall back to localizedDescription. The functions share no state; each call works from its
 * argument alone.
 */
#include "Vantrel/UI/Login/LoginErrorMessages.h"

#include "Auth/AuthError.h"
#include "Platform/Identity/IdentityError.h"

namespace Vantrel {

using Platform::IdentityError;

// The switch has no default, so a compiler that checks enum switches can point out a kind left
// unhandled.
std::optional<WebLoginErrorKind> webLoginErrorKind(const IdentityError &error) {
    switch (error.kind()) {
    case IdentityError::Kind::authorizeFailed:
        // An authorization that failed without an OAuth error code is reported as a missing code.
        if (error.oauthError().isEmpty())
            return WebLoginErrorKind::noAuthorizationCode;
        // The service does not let this client log in with a code challenge.
        if (error.oauthError() == QLatin1String("unauthorized_client"))
            return WebLoginErrorKind::pkceNotAllowed;
        // Any other code, such as "access_denied", gets no kind, so webLoginMessage shows the
        // description without a label.
        return std::nullopt;
    case IdentityError::Kind::invalidIdToken:
        return WebLoginErrorKind::idTokenValidationFailed;
    case IdentityError::Kind::userCancelled:
        return WebLoginErrorKind::userCancelled;
    case IdentityError::Kind::presentationFailed:
        return WebLoginErrorKind::unknown;
    case IdentityError::Kind::noCredentials:
    case IdentityError::Kind::invalidGrant:
    case IdentityError::Kind::server:
    case IdentityError::Kind::transport:
        break;
    }
    return std::nullopt;
}

QString webAuthErrorDescription(WebLoginErrorKind kind) {
    switch (kind) {
    case WebLoginErrorKind::noAuthorizationCode:
        return QStringLiteral("No authorization code found.");
    case WebLoginErrorKind::invalidInvitationUrl:
        return QStringLiteral("Invalid invite url.");
    case WebLoginErrorKind::idTokenValidationFailed:
        return QStringLiteral("Failed to validate id token.");
    case WebLoginErrorKind::noBundleIdentifier:
        return QStringLiteral("Missing bundle id.");
    case WebLoginErrorKind::pkceNotAllowed:
        return QStringLiteral("PKCE not allowed.");
    case WebLoginErrorKind::other:
        return QStringLiteral("Unknown other error.");
    case WebLoginErrorKind::userCancelled:
        return QStringLiteral("Request cancelled.");
    case WebLoginErrorKind::unknown:
        return QStringLiteral("Unknown error.");
    }
    // Reached only by a value outside the enum, such as one cast from an int.
    return {};
}

// The pointer must not be null: std::rethrow_exception has undefined behaviour on null.
QString localizedDescription(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const Platform::Error &e) {
        // An empty description falls through to the generic sentence, so the result is never
        // blank.
        if (const QString description = e.errorDescription(); !description.isEmpty())
            return description;
    } catch (...) {
    }
    return QStringLiteral("The operation couldn’t be completed.");
}

namespace {

// Joins label and description: pkceNotAllowed with the description "Refused" gives "PKCE not
// allowed. (Refused)". A failure that is no IdentityError, or has no kind, gives "Refused" alone.
QString webLoginMessage(const std::exception_ptr &inner) {
    const QString description = localizedDescription(inner);
    try {
        std::rethrow_exception(inner);
    } catch (const IdentityError &e) {
        if (const auto kind = webLoginErrorKind(e))
            return webAuthErrorDescription(*kind) + QStringLiteral(" (") + description + u')';
    } catch (...) {
    }
    return description;
}

} // namespace

QString loginErrorMessage(const std::exception_ptr &error) {
    // Must come before the rethrow below, which needs a pointer that is not null.
    if (!error)
        return QStringLiteral("Something went wrong.");
    try {
        std::rethrow_exception(error);
    } catch (const Auth::AuthError &e) {
        using Kind = Auth::AuthError::Kind;
        switch (e.kind()) {
        case Kind::webAuthFailed:
            // Without an underlying failure the AuthError itself is described, so webLoginMessage
            // still gets a pointer it can rethrow.
            return webLoginMessage(e.underlying() ? e.underlying() : error);
        case Kind::couldNotSaveCredentials:
            return QStringLiteral("There was a problem saving sign in info. Please try again.");
        case Kind::couldNotClearCredentials:
            return QStringLiteral("There was a problem clearing sign in info. Please try again.");
        case Kind::noValidCredentialsFound:
            return QStringLiteral("No sign in info found. Please sign in.");
        case Kind::userCancelled:
            return QStringLiteral("Sign in request was cancelled.");
        case Kind::missingUI:
            return QStringLiteral("There was a problem. Please restart the app.");
        case Kind::missingResponse:
            return QStringLiteral("There is a problem with the server. Please try again later.");
        }
    } catch (...) {
    }
    return localizedDescription(error);
}

} // namespace Vantrel
