/*
 * Builds the log text and the user's text of an identity failure separately. The log text is put
 * together once, in the constructor, from the kind and, where given, the filtered OAuth code, the
 * HTTP status or the transport cause; the user's text is chosen when asked for. The same filtered
 * code is both printed and stored, so oauthError() can't return what the log text withheld.
 */
#include "Platform/Identity/IdentityError.h"

#include "Platform/Http/TransportError.h"

#include <QRegularExpression>

namespace Platform {
namespace {

std::string describe(IdentityError::Kind kind, const QString &oauthError, int httpStatus) {
    // Indexed by the enum's value, so the entries must keep the order and number of
    // IdentityError::Kind; a kind added without its name here would read past the end.
    static const char *const names[] = {
        "no credentials stored",        "grant refused",          "user cancelled",
        "authorization failed",         "invalid id token",       "identity service error",
        "identity service unreachable", "page could not be shown"};
    std::string text = std::string("identity: ") + names[int(kind)];
    if (!oauthError.isEmpty())
        text += " (" + oauthError.toStdString() + ")";
    if (httpStatus != 0)
        text += " status " + std::to_string(httpStatus);
    return text;
}

// The code comes from the service or from a callback anyone could send: only a code of the
// standard's form is kept, so nothing else rides along into logs.
QString standardCode(const QString &code) {
    static const QRegularExpression form(QStringLiteral("^[a-z_]{1,64}$"));
    return code.isEmpty() || form.match(code).hasMatch() ? code : QStringLiteral("unrecognised");
}

} // namespace

// With invalidGrant, "invalid_grant" and 403, what() reads "identity: grant refused
// (invalid_grant) status 403".
IdentityError::IdentityError(Kind kind, QString oauthError, int httpStatus)
    : Error(describe(kind, standardCode(oauthError), httpStatus))
    , kind_(kind)
    , oauthError_(standardCode(oauthError))
    , httpStatus_(httpStatus) {}

IdentityError::IdentityError(Kind kind, const Http::TransportError &cause)
    : Error(describe(kind, {}, 0) + ": " + cause.what())
    , kind_(kind)
    , httpStatus_(0) {}

QString IdentityError::errorDescription() const {
    switch (kind_) {
    case Kind::noCredentials:
        return QStringLiteral("You are signed out.");
    case Kind::invalidGrant:
        return QStringLiteral("The sign-in service no longer accepts this sign-in. Please sign in again.");
    case Kind::userCancelled:
        return QStringLiteral("The sign-in was cancelled.");
    case Kind::authorizeFailed:
        // access_denied is the one code with a text of its own; other codes, and none, share the
        // general one.
        return oauthError_ == QLatin1String("access_denied")
                   ? QStringLiteral("The sign-in service denied access.")
                   : QStringLiteral("The sign-in service could not sign you in.");
    case Kind::invalidIdToken:
        return QStringLiteral("The sign-in service's answer could not be verified.");
    case Kind::server:
        return QStringLiteral("The sign-in service had a problem. Please try again later.");
    case Kind::transport:
        return QStringLiteral("The sign-in service could not be reached. Check your connection.");
    case Kind::presentationFailed:
        return QStringLiteral("The sign-in page could not be opened.");
    }
    // Reached only for a value outside the enum, as every kind returns above.
    return {};
}

} // namespace Platform
