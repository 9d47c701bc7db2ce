#include "Platform/Identity/IdentityError.h"

#include "Platform/Http/TransportError.h"

#include <QRegularExpression>

namespace Platform {
namespace {

std::string describe(IdentityError::Kind kind, const QString &oauthError, int httpStatus) {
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

IdentityError::IdentityError(Kind kind, QString oauthError, int httpStatus)
    : Error(describe(kind, standardCode(oauthError), httpStatus))
    , kind_(kind)
    , oauthError_(standardCode(oauthError))
    , httpStatus_(httpStatus) {}

IdentityError::IdentityError(Kind kind, const Http::TransportError &cause)
    : Error(describe(kind, {}, 0) + ": " + cause.what())
    , kind_(kind)
    , httpStatus_(0) {}

} // namespace Platform
