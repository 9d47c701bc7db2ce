/*
 * Answers a login in two steps: the authorize endpoint stores a one-time code with the client's
 * challenge and redirects, then the token endpoint takes that code out, checks it and signs an
 * access and an ID token. Both ways of getting tokens over HTTP, and the direct one for tests,
 * meet in issueTokens, so claims are built in one place. Refresh tokens are table entries grouped
 * in families, while access tokens are checked by signature and claims alone. Changes to what
 * saveState writes are announced through m_stateChanged; pending codes are not part of that state.
 * Saved state has to be restored before tokens are handed out, since restoring can replace the
 * signing key.
 */
#include "Emulator/IdentityService.h"

#include "Emulator/Jwt.h"
#include "Emulator/WireFormat.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QUrlQuery>

namespace Emulator {
namespace {

constexpr int codeLifetimeSeconds = 300;

// The connections the tenant has enabled; any other name is refused like an unconfigured one.
const QStringList knownConnections{QStringLiteral("apple"), QStringLiteral("google-oauth2"),
                                   QStringLiteral("windowslive"),
                                   QStringLiteral("Username-Password-Authentication")};

// The buffer starts uninitialized and the generator then overwrites every byte, one draw per byte,
// from the system's random source.
QByteArray randomBytes(int count) {
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return bytes;
}

// Serves for codes, refresh tokens, family names and "jti" values. With 32 random bytes no caller
// checks for a collision before inserting into a table.
QString randomToken() {
    return QString::fromLatin1(randomBytes(32).toBase64(base64url));
}

// Form encoding ("a=b&c=d", "+" for a blank), used by query strings and form bodies alike.
QHash<QString, QString> parseForm(QByteArray raw) {
    // Blanks must be restored before percent-decoding: "b+c%2Bd" becomes "b c%2Bd" and then "b
    // c+d". In the other order the encoded plus would turn into a blank too.
    raw.replace('+', ' ');
    QHash<QString, QString> params;
    for (const QByteArray &pair : raw.split('&')) {
        if (pair.isEmpty())
            continue;
        // Only the first "=" separates, so "a=b=c" gives "a" the value "b=c". A pair without "="
        // is kept with an empty value, which contains() still reports as present.
        const qsizetype equals = pair.indexOf('=');
        const QByteArray key = equals < 0 ? pair : pair.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
        // Decoding comes after the split, so an encoded "&" or "=" stays inside its value. When a
        // name is repeated, the last value wins.
        params.insert(QUrl::fromPercentEncoding(key), QUrl::fromPercentEncoding(value));
    }
    return params;
}

// The token endpoint takes form bodies and JSON bodies alike.
QHash<QString, QString> bodyParams(const HttpRequest &request) {
    // A prefix test, so "application/json; charset=utf-8" counts as JSON. Anything else, a missing
    // header included, is read as a form.
    if (!request.header("Content-Type").startsWith("application/json"))
        return parseForm(request.body);
    QHash<QString, QString> params;
    // A body that does not parse gives no parameters, and the callers then refuse it at their
    // client_id check. Values that are not strings are turned into text, so the number 5 arrives
    // as "5".
    const QJsonObject object = WireFormat::object(request.body).value_or(QJsonObject());
    for (auto it = object.begin(); it != object.end(); ++it)
        params.insert(it.key(), it->isString() ? it->toString() : it->toVariant().toString());
    return params;
}

// Appends to the query the URL already has: "?x=1" plus code "abc" gives "?x=1&code=abc". Only
// values are encoded here, so names must be plain literals that need no encoding.
QUrl withQuery(QUrl url, const QList<QPair<QString, QString>> &items) {
    QString query = url.query(QUrl::FullyEncoded);
    for (const auto &[key, value] : items) {
        if (!query.isEmpty())
            query += u'&';
        query += key + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    // The query is already encoded at this point, so it is set in strict mode and not subjected to
    // the tolerant mode's corrections.
    url.setQuery(query, QUrl::StrictMode);
    return url;
}

} // namespace

// The controls are held by reference and must outlive the service. The random key made here stays
// in use unless restoreState finds a saved one of the same size.
IdentityService::IdentityService(Controls &controls, Deployment deployment,
                                 std::function<void()> stateChanged)
    : m_controls(controls)
    , m_deployment(std::move(deployment))
    , m_stateChanged(std::move(stateChanged))
    , m_key(randomBytes(32)) {}

QString IdentityService::defaultScope() {
    return QStringLiteral("openid email profile offline_access model.request model.read organization.read "
                          "organization.write");
}

void IdentityService::addRoutes(Router &router) {
    // Binds a member function to a route. The handler captures this, so the service must stay
    // alive and in place for as long as the router can call it. Routes are registered as open
    // because they are how a client gets its token; each handler does its own checking.
    const auto route = [&](const QString &name, const QByteArray &method, const QString &path, auto member) {
        router.add(name, method, path, Access::Open, Service::Identity,
                   [this, member](const HttpRequest &request, const RouteMatch &) {
                       return (this->*member)(request);
                   });
    };
    route(QStringLiteral("authorize"), "GET", QStringLiteral("/authorize"), &IdentityService::authorize);
    route(QStringLiteral("token"), "POST", QStringLiteral("/oauth/token"), &IdentityService::token);
    route(QStringLiteral("revoke"), "POST", QStringLiteral("/oauth/revoke"), &IdentityService::revoke);
    route(QStringLiteral("logout"), "GET", QStringLiteral("/v2/logout"), &IdentityService::logout);
}

bool IdentityService::isLoopbackRedirect(const QUrl &url) {
    // The client's loopback login listens on any port and path of 127.0.0.1, never elsewhere.
    return url.isValid() && url.scheme() == u"http" && url.host() == u"127.0.0.1" && url.userInfo().isEmpty();
}

// The order of checks decides how an error travels. Until client and callback are accepted, errors
// are plain 400 pages; after that they go back to the callback as query parameters through fail.
ResponsePlan IdentityService::authorize(const HttpRequest &request) {
    const QHash<QString, QString> params = parseForm(request.query.toUtf8());
    if (params.value(QStringLiteral("client_id")) != m_deployment.clientId)
        return ResponsePlan::bytes(400, "Unknown client.", "text/plain; charset=utf-8");
    // Strict parsing makes a malformed or missing address an invalid or empty URL, which the
    // loopback check below then refuses.
    const QUrl redirect(params.value(QStringLiteral("redirect_uri")), QUrl::StrictMode);
    // Errors about the client or its callback are shown, never redirected: the callback is not trusted.
    if (!isLoopbackRedirect(redirect))
        return ResponsePlan::bytes(400, "Callback URL mismatch.", "text/plain; charset=utf-8");

    QList<QPair<QString, QString>> answer;
    // The client's state value is echoed on errors as well as on success, but only if it was sent,
    // so the client can match the answer to its request.
    const auto fail = [&](const QString &error, const QString &description) {
        answer = {{QStringLiteral("error"), error}, {QStringLiteral("error_description"), description}};
        if (params.contains(QStringLiteral("state")))
            answer.append({QStringLiteral("state"), params.value(QStringLiteral("state"))});
        return ResponsePlan::redirect(withQuery(redirect, answer));
    };
    const IdentityKnobs knobs = m_controls.knobs().identity;
    if (params.value(QStringLiteral("response_type")) != u"code")
        return fail(QStringLiteral("unsupported_response_type"), QStringLiteral("Unsupported response type"));
    // Requiring a non-empty challenge also keeps a rule exchangeCode depends on: a stored grant
    // never has an empty one.
    if (params.value(QStringLiteral("code_challenge")).isEmpty() ||
        params.value(QStringLiteral("code_challenge_method")) != u"S256")
        return fail(QStringLiteral("invalid_request"),
                    QStringLiteral("A code_challenge with method S256 is required"));
    const QString audience = params.value(QStringLiteral("audience"));
    // The audience may be left out. The access token names the configured audience either way.
    if (!audience.isEmpty() && audience != m_deployment.audience)
        return fail(QStringLiteral("access_denied"), QStringLiteral("Service not found: ") + audience);
    const QString connection = params.value(QStringLiteral("connection"));
    if (!connection.isEmpty() && !knownConnections.contains(connection))
        return fail(QStringLiteral("invalid_request"), QStringLiteral("the connection is not enabled"));
    // The configured error comes after the real checks, so a faulty request still gets its own
    // error. Returning here leaves no code behind and does not lift a deactivation.
    if (!knobs.authorizeError.isEmpty())
        return fail(knobs.authorizeError, knobs.authorizeErrorDescription);

    const QString code = randomToken();
    // The default applies only when the parameter is absent; an empty scope stays empty. "openid"
    // alone yields no refresh token, as that takes "offline_access".
    const QString scope = params.value(QStringLiteral("scope"), QStringLiteral("openid"));
    m_codes.insert(code,
                   {redirect.toString(QUrl::FullyEncoded), params.value(QStringLiteral("code_challenge")),
                    params.value(QStringLiteral("nonce")), scope, m_controls.now() + codeLifetimeSeconds});
    // Only this flag needs announcing, because saveState does not write codes. The code just
    // stored is therefore lost on a restart and the login has to begin again.
    if (m_deactivated) {
        m_deactivated = false; // signing in again after deactivation makes a new account
        m_stateChanged();
    }
    answer = {{QStringLiteral("code"), code}};
    if (params.contains(QStringLiteral("state")))
        answer.append({QStringLiteral("state"), params.value(QStringLiteral("state"))});
    return ResponsePlan::redirect(withQuery(redirect, answer));
}

// Checks the client once for both grants, so exchangeCode and renew rely on it and do not repeat
// it.
ResponsePlan IdentityService::token(const HttpRequest &request) {
    const QHash<QString, QString> params = bodyParams(request);
    if (params.value(QStringLiteral("client_id")) != m_deployment.clientId)
        return oauthError(401, QStringLiteral("invalid_client"), QStringLiteral("Unknown client."));
    const QString grant = params.value(QStringLiteral("grant_type"));
    if (grant == u"authorization_code")
        return exchangeCode(params);
    if (grant == u"refresh_token")
        return renew(params);
    return oauthError(400, QStringLiteral("unsupported_grant_type"),
                      QStringLiteral("Unsupported grant type: ") + grant);
}

ResponsePlan IdentityService::exchangeCode(const QHash<QString, QString> &params) {
    // A code is good for one exchange, whatever its outcome.
    const auto grant = m_codes.take(params.value(QStringLiteral("code")));
    // An unknown or already taken code yields a default grant, recognized by its empty challenge.
    // The last second still counts: a code issued at 1000 expires at 1300, is accepted at 1300 and
    // refused at 1301.
    if (grant.challenge.isEmpty() || grant.expiresAt < m_controls.now())
        return oauthError(403, QStringLiteral("invalid_grant"), QStringLiteral("Invalid authorization code"));
    // The comparison is between parsed URLs, because the stored text was re-encoded by authorize
    // and may differ from what the client sent.
    if (QUrl(params.value(QStringLiteral("redirect_uri"))) != QUrl(grant.redirectUri))
        return oauthError(403, QStringLiteral("invalid_grant"), QStringLiteral("Redirect URI mismatch"));
    const QByteArray verifier = params.value(QStringLiteral("code_verifier")).toLatin1();
    if (verifier.isEmpty())
        return oauthError(400, QStringLiteral("invalid_request"),
                          QStringLiteral("Parameter 'code_verifier' is required"));
    // Proves that the caller started the login: hashing the verifier must reproduce the challenge
    // given to authorize. Both sides are compared as text, so the Base64 variant has to match the
    // client's.
    const QByteArray challenge =
        QCryptographicHash::hash(verifier, QCryptographicHash::Sha256).toBase64(base64url);
    if (QString::fromLatin1(challenge) != grant.challenge)
        return oauthError(403, QStringLiteral("invalid_grant"),
                          QStringLiteral("Failed to verify code verifier"));
    // A fresh family name starts here, so revoking this login leaves other logins alone.
    return credentialsResponse(issueTokens(grant.scope, grant.nonce, randomToken(), true));
}

ResponsePlan IdentityService::renew(const QHash<QString, QString> &params) {
    const QString presented = params.value(QStringLiteral("refresh_token"));
    if (presented.isEmpty())
        return oauthError(400, QStringLiteral("invalid_request"), QStringLiteral("Missing refresh_token"));
    const auto refused = [] {
        return oauthError(403, QStringLiteral("invalid_grant"),
                          QStringLiteral("Unknown or invalid refresh token."));
    };
    // Testing the revoked family before the used flag means that a repeated replay is refused
    // without announcing another state change.
    const auto it = m_refreshTokens.find(presented);
    if (it == m_refreshTokens.end() || m_revokedFamilies.contains(it->family) || m_deactivated)
        return refused();
    // Example: R1 is renewed into R2 and marked used. If R1 is presented again, its family is
    // revoked and R2 stops working too.
    if (it->used) {
        // A rotated token came back: someone holds a copy. Every token of the login goes.
        m_revokedFamilies.insert(it->family);
        m_stateChanged();
        return refused();
    }
    // A copy is needed because issueTokens may insert into the same table, which can rehash it and
    // invalidate the iterator.
    const RefreshGrant grant = *it;
    const bool rotate = m_controls.knobs().identity.rotateRefreshTokens;
    // Marked before the new token is issued, so when newRefreshToken announces the change, a save
    // made then holds both the used old token and its successor.
    if (rotate)
        it->used = true;
    // Without rotation the old refresh token stays valid and none is sent back.
    return credentialsResponse(issueTokens(grant.scope, {}, grant.family, rotate));
}

// Revokes the whole family, so any refresh token of a login, even a used one, ends its renewals.
// Access tokens already issued keep passing until they expire, since refuseAuthorization does not
// look at families.
ResponsePlan IdentityService::revoke(const HttpRequest &request) {
    const QHash<QString, QString> params = bodyParams(request);
    if (params.value(QStringLiteral("client_id")) != m_deployment.clientId)
        return oauthError(401, QStringLiteral("invalid_client"), QStringLiteral("Unknown client."));
    const QString token = params.value(QStringLiteral("token"));
    if (token.isEmpty())
        return oauthError(400, QStringLiteral("invalid_request"), QStringLiteral("Missing token"));
    // Unknown tokens are answered the same way, so a caller learns nothing about them.
    if (const auto it = m_refreshTokens.constFind(token); it != m_refreshTokens.constEnd()) {
        m_revokedFamilies.insert(it->family);
        m_stateChanged();
    }
    return ResponsePlan::empty(200);
}

// Only redirects or confirms; tokens and families stay as they are. A client that wants its
// refresh token dead calls revoke.
ResponsePlan IdentityService::logout(const HttpRequest &request) {
    const QHash<QString, QString> params = parseForm(request.query.toUtf8());
    const QString returnTo = params.value(QStringLiteral("returnTo"));
    if (returnTo.isEmpty())
        return ResponsePlan::bytes(200, "OK", "text/plain; charset=utf-8");
    const QUrl target(returnTo, QUrl::StrictMode);
    if (!isLoopbackRedirect(target))
        return ResponsePlan::bytes(400, "The returnTo URL is not allowed.", "text/plain; charset=utf-8");
    return ResponsePlan::redirect(target);
}

std::optional<QString> IdentityService::refuseAuthorization(const QByteArray &header) const {
    if (header.isEmpty())
        return QStringLiteral("Missing bearer token");
    if (!header.startsWith("Bearer "))
        return QStringLiteral("Authorization header must be a bearer token");
    // Seven is the length of "Bearer " with its blank. The signature is checked first, so the
    // claims read below come from a token signed with the current key.
    const auto claims = Jwt::verify(header.mid(7).trimmed(), m_key);
    if (!claims)
        return QStringLiteral("Invalid token");
    // This also keeps ID tokens out, though they are signed with the same key: their "aud" is a
    // plain string, which toArray turns into an empty array.
    if (!claims->value(QStringLiteral("aud")).toArray().contains(m_deployment.audience))
        return QStringLiteral("Invalid token audience");
    // The expiry second itself is refused: with "exp" at 1000 the token passes at 999 and fails at
    // 1000. A missing "exp" reads as 0 and counts as expired.
    if (claims->value(QStringLiteral("exp")).toInteger() <= m_controls.now())
        return QStringLiteral("Token expired");
    if (m_deactivated)
        return QStringLiteral("This account has been deactivated");
    return std::nullopt;
}

// Gives the same result as a completed login, in a family of its own but without a nonce. A
// refresh token comes along only if the scope asks for it.
Credentials IdentityService::issue(const QString &scope) {
    return issueTokens(scope, {}, randomToken(), true);
}

// Tokens are not deleted; the flag alone makes renew and refuseAuthorization refuse. It is saved
// with the state and cleared by the next successful authorize.
void IdentityService::deactivate() {
    m_deactivated = true;
    m_stateChanged();
}

Credentials IdentityService::issueTokens(const QString &scope, const QString &nonce, const QString &family,
                                         bool withRefresh) {
    const Knobs knobs = m_controls.knobs();
    const qint64 now = m_controls.now();
    QJsonObject access = tokenClaims(now, knobs.identity.tokenLifetime);
    // The ID token is copied while only the shared claims are present, so the access token's
    // audience and scope set below do not leak into it.
    QJsonObject id = access;
    // A renewal within the same second must still give new tokens: the client tells them apart.
    access.insert(QStringLiteral("jti"), randomToken());
    id.insert(QStringLiteral("jti"), randomToken());
    access.insert(QStringLiteral("aud"),
                  QJsonArray{m_deployment.audience, m_deployment.issuer() + QStringLiteral("userinfo")});
    access.insert(QStringLiteral("azp"), m_deployment.clientId);
    access.insert(QStringLiteral("scope"), scope);
    id.insert(QStringLiteral("aud"), m_deployment.clientId);
    // Only a code exchange can pass a nonce. Renewed ID tokens go without one.
    if (!nonce.isEmpty())
        id.insert(QStringLiteral("nonce"), nonce);
    id.insert(QStringLiteral("name"), knobs.profile.name);
    id.insert(QStringLiteral("email"), knobs.profile.email);
    id.insert(QStringLiteral("email_verified"), knobs.identity.emailVerified);
    id.insert(QStringLiteral("picture"), knobs.profile.pictureOn(m_deployment.origin));

    Credentials credentials;
    credentials.accessToken = QString::fromLatin1(Jwt::sign(access, m_key));
    credentials.idToken = QString::fromLatin1(Jwt::sign(id, m_key));
    credentials.scope = scope;
    credentials.expiresIn = knobs.identity.tokenLifetime;
    // The scope is split into words, so a longer name that merely contains "offline_access" does
    // not count. Without a refresh token the field stays empty, and credentialsResponse leaves it
    // out.
    if (withRefresh && scope.split(u' ').contains(QStringLiteral("offline_access")))
        credentials.refreshToken = newRefreshToken(family, scope);
    return credentials;
}

// Issue time and lifetime are passed in, so both tokens of a pair expire at the same second.
// Issued at 1000 with a lifetime of 60, they carry "exp" 1060.
QJsonObject IdentityService::tokenClaims(qint64 now, int lifetime) const {
    const Knobs knobs = m_controls.knobs();
    QJsonObject claims{
        {QStringLiteral("iss"), m_deployment.issuer()},
        {QStringLiteral("sub"), knobs.profile.subject},
        {QStringLiteral("iat"), now},
        {QStringLiteral("exp"), now + lifetime},
    };
    // With the knob off the claim is missing altogether, not present with an empty user_id.
    if (knobs.identity.includeUserIdClaim)
        claims.insert(m_deployment.claimNamespace,
                      QJsonObject{{QStringLiteral("user_id"), knobs.profile.userId}});
    claims.insert(m_deployment.profileClaim(),
                  QJsonObject{{QStringLiteral("email"), knobs.profile.email},
                              {QStringLiteral("email_verified"), knobs.identity.emailVerified}});
    return claims;
}

QString IdentityService::newRefreshToken(const QString &family, const QString &scope) {
    const QString token = randomToken();
    // Inserted before the announcement, so a save made from the callback already contains the
    // token.
    m_refreshTokens.insert(token, {family, scope, false});
    m_stateChanged();
    return token;
}

ResponsePlan IdentityService::oauthError(int status, const QString &error, const QString &description) {
    return ResponsePlan::json(status, QJsonObject{{QStringLiteral("error"), error},
                                                  {QStringLiteral("error_description"), description}});
}

ResponsePlan IdentityService::credentialsResponse(const Credentials &credentials) {
    QJsonObject body{
        {QStringLiteral("access_token"), credentials.accessToken},
        {QStringLiteral("id_token"), credentials.idToken},
        {QStringLiteral("scope"), credentials.scope},
        {QStringLiteral("expires_in"), credentials.expiresIn},
        {QStringLiteral("token_type"), QStringLiteral("Bearer")},
    };
    // The key is omitted when there is no new token, which tells the client to go on using the one
    // it has after a renewal without rotation.
    if (!credentials.refreshToken.isEmpty())
        body.insert(QStringLiteral("refresh_token"), credentials.refreshToken);
    ResponsePlan plan = ResponsePlan::json(200, body);
    plan.setHeader("Cache-Control", "no-store");
    return plan;
}

QJsonObject IdentityService::saveState() const {
    QJsonObject tokens;
    for (auto it = m_refreshTokens.begin(); it != m_refreshTokens.end(); ++it) {
        // Revoked families are dropped and their names not saved. After a restart their tokens are
        // simply unknown, and renew refuses them with the same answer.
        if (m_revokedFamilies.contains(it->family))
            continue;
        // Used tokens are saved as well, so a replay after a restart is still recognized and
        // revokes the family.
        tokens.insert(it.key(), QJsonObject{{QStringLiteral("family"), it->family},
                                            {QStringLiteral("scope"), it->scope},
                                            {QStringLiteral("used"), it->used}});
    }
    return QJsonObject{{QStringLiteral("refresh_tokens"), tokens},
                       {QStringLiteral("deactivated"), m_deactivated},
                       {QStringLiteral("signing_key"), QString::fromLatin1(m_key.toBase64())}};
}

// Adds to the tables without clearing them and announces nothing, so it belongs at startup.
// Missing fields read as empty or false.
void IdentityService::restoreState(const QJsonObject &state) {
    const QJsonObject tokens = state.value(QStringLiteral("refresh_tokens")).toObject();
    for (auto it = tokens.begin(); it != tokens.end(); ++it) {
        const QJsonObject grant = it->toObject();
        m_refreshTokens.insert(it.key(), {grant.value(QStringLiteral("family")).toString(),
                                          grant.value(QStringLiteral("scope")).toString(),
                                          grant.value(QStringLiteral("used")).toBool()});
    }
    m_deactivated = state.value(QStringLiteral("deactivated")).toBool();
    const QByteArray key =
        QByteArray::fromBase64(state.value(QStringLiteral("signing_key")).toString().toLatin1());
    // A missing or wrongly sized key leaves the fresh one in place. Older access tokens then fail
    // their signature check, while restored refresh tokens still work because they are looked up,
    // not verified.
    if (key.size() == m_key.size())
        m_key = key;
}

} // namespace Emulator
