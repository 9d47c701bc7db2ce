#pragma once
// The text of the login screen's failure alert, chosen from the failure. A failed web login names
// the kind of its failure in a few words, then the failure's own description in parentheses.
#include <QString>

#include <exception>
#include <optional>

namespace Platform {
class IdentityError;
}

namespace Vantrel {

// The kinds of web-login failure the alert names. Our identity client never produces an invalid
// invitation URL, a missing bundle identifier or an "other" failure; their rows stay so that the
// table is whole.
enum class WebLoginErrorKind {
    noAuthorizationCode,
    invalidInvitationUrl,
    idTokenValidationFailed,
    noBundleIdentifier,
    pkceNotAllowed,
    other,
    userCancelled,
    unknown
};

// The kind of a failure of the web login itself; nothing for a failure of another step (the code
// exchange's network or service errors, a refusal the service explains), which the alert shows by
// its own description only.
std::optional<WebLoginErrorKind> webLoginErrorKind(const Platform::IdentityError &error);
// The few words for a kind.
QString webAuthErrorDescription(WebLoginErrorKind kind);

// The user-facing description of any failure: its own when it has one, else a generic sentence.
QString localizedDescription(const std::exception_ptr &error);

// The alert's message for the last failure (none: "Something went wrong.").
QString loginErrorMessage(const std::exception_ptr &error);

} // namespace Vantrel
