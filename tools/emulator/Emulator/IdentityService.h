#pragma once
// The identity service: OAuth 2.0 authorization code flow with PKCE (S256) for a public client on a
// loopback redirect, refresh tokens with optional rotation and reuse detection, revocation and logout.
// Tokens are HS256 JWTs under a key made fresh for every run without a state file; the state file
// keeps the key with the refresh tokens, so a restart is to a signed-in client what it is on the real
// service: its tokens pass until they expire.
#include "Emulator/Controls.h"
#include "Emulator/Deployment.h"
#include "Emulator/Router.h"

#include <QJsonObject>
#include <QSet>

namespace Emulator {

// What the token endpoint answers, also handed to tests that want a signed-in client without a login.
struct Credentials {
    QString accessToken;
    QString idToken;
    QString refreshToken; // empty without "offline_access" or when rotation is off on renewal
    QString scope;
    int expiresIn = 0;
};

class IdentityService {
public:
    IdentityService(Controls &controls, Deployment deployment, std::function<void()> stateChanged);

    void addRoutes(Router &router);

    // Why the "Authorization" header is refused, or nothing when it carries a valid access token.
    std::optional<QString> refuseAuthorization(const QByteArray &header) const;
    Credentials issue(const QString &scope);
    // After account deactivation every token and renewal of the account is refused.
    void deactivate();

    QJsonObject saveState() const;
    void restoreState(const QJsonObject &state);

    static QString defaultScope();

private:
    struct CodeGrant {
        QString redirectUri;
        QString challenge;
        QString nonce;
        QString scope;
        qint64 expiresAt = 0;
    };
    struct RefreshGrant {
        QString family; // every token renewed from one login shares it; reuse revokes them all
        QString scope;
        bool used = false;
    };

    ResponsePlan authorize(const HttpRequest &request);
    ResponsePlan token(const HttpRequest &request);
    ResponsePlan exchangeCode(const QHash<QString, QString> &params);
    ResponsePlan renew(const QHash<QString, QString> &params);
    ResponsePlan revoke(const HttpRequest &request);
    ResponsePlan logout(const HttpRequest &request);

    Credentials issueTokens(const QString &scope, const QString &nonce, const QString &family,
                            bool withRefresh);
    QJsonObject tokenClaims(qint64 now, int lifetime) const;
    QString newRefreshToken(const QString &family, const QString &scope);
    static ResponsePlan oauthError(int status, const QString &error, const QString &description);
    static ResponsePlan credentialsResponse(const Credentials &credentials);
    static bool isLoopbackRedirect(const QUrl &url);

    Controls &m_controls;
    Deployment m_deployment;
    std::function<void()> m_stateChanged;
    QByteArray m_key;
    QHash<QString, CodeGrant> m_codes;
    QHash<QString, RefreshGrant> m_refreshTokens;
    QSet<QString> m_revokedFamilies;
    bool m_deactivated = false;
};

} // namespace Emulator
