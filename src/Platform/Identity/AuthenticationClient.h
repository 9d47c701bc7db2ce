#pragma once
// The OAuth 2.0 / OpenID Connect endpoints of the identity service for a public native client: the
// authorization URL (PKCE S256), the code exchange, renewal with a refresh token, revocation and the
// logout URL. It keeps no state between calls. Main thread.
#include "Platform/Async/Clock.h"
#include "Platform/Identity/IdentityCredentials.h"

#include <QMap>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <stop_token>

class QNetworkAccessManager;

namespace Platform {

struct AuthorizeRequest {
    QUrl redirectUri;
    QString state;
    QString nonce;
    QString codeChallenge; // base64url SHA-256 of the verifier
    // Left out of the URL when empty: the service then offers its own choice of connections.
    QString connection;
    QString scope;
    QString audience;
    // Further parameters, added after the standard ones.
    QMap<QString, QString> extraParameters;
};

// How long one call to the identity service may take. A renewal holds the credentials lock, so every
// token() and every backend call waits behind it: besides the wait for the next progress, which each
// trickled byte restarts, the whole exchange has a deadline.
struct IdentityTimeouts {
    std::chrono::milliseconds idle{30'000};
    std::chrono::milliseconds deadline{60'000};
};

class AuthenticationClient {
public:
    // origin: scheme, host and port of the identity service.
    AuthenticationClient(QUrl origin, QString clientId, std::shared_ptr<Clock> clock,
                         IdentityTimeouts timeouts = {});
    ~AuthenticationClient();

    QString clientId() const { return clientId_; }
    // The issuer its id tokens name: the origin followed by "/".
    QString issuer() const;

    QUrl authorizeUrl(const AuthorizeRequest &request) const;
    // The service's logout page; federated logout (the upstream provider's session) is not asked for.
    QUrl logoutUrl() const;

    // Each call posts one form through the platform's request helper: no redirect is followed, the
    // answer is capped (Http::BodyCap::identity) and the whole exchange has a deadline.
    // Throws IdentityError: invalidGrant when the service refuses the grant, server for any other
    // answer that is no success, transport when there is no acceptable answer (no connection, a
    // time-out, a redirect, an answer past the cap); CancelledError once stop is requested.
    QCoro::Task<IdentityCredentials> exchangeCode(QString code, QString verifier, QUrl redirectUri,
                                                  std::stop_token stop = {});
    // The credentials of the renewal; the refresh token is absent when the service did not rotate it.
    QCoro::Task<IdentityCredentials> renew(QString refreshToken, std::stop_token stop = {});
    QCoro::Task<void> revoke(QString refreshToken, std::stop_token stop = {});

private:
    QCoro::Task<IdentityCredentials> requestTokens(QList<QPair<QString, QString>> form, std::stop_token stop);

    QUrl origin_;
    QString clientId_;
    std::shared_ptr<Clock> clock_;
    IdentityTimeouts timeouts_;
    // Shared with the transfers, which keep it alive while they run.
    std::shared_ptr<QNetworkAccessManager> network_;
};

} // namespace Platform
