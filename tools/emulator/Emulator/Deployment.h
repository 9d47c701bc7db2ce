#pragma once
// The values the client is configured with to reach this emulator: origins, client id, audience and the
// claim namespaces. Options may leave any of them empty; then they follow the origin, so a server on a
// port picked at run time still hands out tokens that match its own address.
#include <QString>
#include <QUrl>

namespace Emulator {

struct Deployment {
    QUrl origin;         // http://127.0.0.1:<port>, for both services
    QString apiBasePath; // "/backend-api"
    QString clientId;
    QString audience;       // requested at login; access tokens carry it
    QString claimNamespace; // name of the claim that holds {"user_id": ...}

    QUrl apiBase() const { return QUrl(origin.toString() + apiBasePath); }
    QString issuer() const { return origin.toString() + u'/'; }
    // The profile claim sits beside the user-id claim: same origin, last path segment "profile".
    QString profileClaim() const {
        const qsizetype slash = claimNamespace.lastIndexOf(u'/');
        return (slash > 0 ? claimNamespace.left(slash) : origin.toString()) + QStringLiteral("/profile");
    }
};

} // namespace Emulator
