// The identity service over real sockets: the loopback authorization-code login with PKCE, the tokens
// and their claims, refresh with rotation and reuse detection, revocation and logout.
#include "Emulator/Jwt.h"
#include "Support/TestMain.h"
#include "TestClient.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

using namespace Emulator;

namespace {

// Goes through the login as an app would: /authorize gets a PKCE challenge and redirects with a
// code, and /oauth/token trades the code and the verifier for tokens. The helpers build on each
// other, from authorizeParams() through authorize() and code() to exchange(), with token() beneath
// both exchange() and refresh(), so a test can change one step and keep the rest. Redirects are
// read from the Location header and not followed, so nothing has to listen at the callback. Each
// test has its own server, and with it fresh knobs, clock and tokens.
const QByteArray verifier = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
// Sent both to /authorize and with the code exchange. The two have to be equal, down to the port,
// or the exchange is refused.
const QString callback = QStringLiteral("http://127.0.0.1:53123/oauth/callback");

// The S256 form of the challenge: the SHA-256 hash in URL-safe base64 without padding. The 32 hash
// bytes give 43 characters; with the "=" at the end the server's own result would not match.
QString challengeOf(const QByteArray &secret) {
    return QString::fromLatin1(QCryptographicHash::hash(secret, QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Reads what a redirect carries. Without a Location header the query is empty, so a missing item
// reads as an empty string.
QUrlQuery queryOf(const Response &response) {
    return QUrlQuery(QUrl(QString::fromUtf8(response.header("Location"))));
}

} // namespace

class EmulatorIdentityTest : public QObject {
    Q_OBJECT
    std::unique_ptr<Server> server;
    // Declared after the server it was built from, so it is destroyed before it.
    std::unique_ptr<TestClient> client;

    // A complete request that the server accepts. It is a list of pairs so that a test can leave
    // out or replace one parameter and keep the others as they are.
    QList<QPair<QString, QString>> authorizeParams() const {
        return {{"response_type", "code"},
                {"client_id", server->deployment().clientId},
                {"redirect_uri", callback},
                {"scope", IdentityService::defaultScope()},
                {"audience", server->deployment().audience},
                {"code_challenge", challengeOf(verifier)},
                {"code_challenge_method", "S256"},
                {"state", "state-1"},
                {"nonce", "nonce-1"},
                {"connection", "google-oauth2"},
                {"prompt", "login"},
                {"ios_device_id", "device-1"}};
    }
    Response authorize(const QList<QPair<QString, QString>> &params) {
        QUrl url = client->root("/authorize");
        QUrlQuery query;
        // Values are encoded by hand, since QUrlQuery takes them as already encoded text. The
        // "://" of the callback becomes "%3A%2F%2F" and cannot be mistaken for part of the outer
        // URL.
        for (const auto &[key, value] : params)
            query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
        url.setQuery(query);
        QNetworkRequest request(url);
        // Keeps Qt from following the redirect to a callback where nobody listens.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        return client->send(request, "GET");
    }
    // Each call is a new login with a code of its own. A refused login gives an empty string.
    QString code() { return queryOf(authorize(authorizeParams())).queryItemValue("code"); }
    // Fills in the client id only when the caller gave none, which lets a test send a wrong one.
    Response token(QJsonObject params) {
        if (!params.contains("client_id"))
            params.insert("client_id", server->deployment().clientId);
        QNetworkRequest request(client->root("/oauth/token"));
        request.setRawHeader("Content-Type", "application/json");
        return client->send(request, "POST", QJsonDocument(params).toJson());
    }
    // The default verifier is the one whose challenge authorizeParams() sends, so an exchange
    // without a second argument passes PKCE.
    Response exchange(const QString &code, const QByteArray &secret = verifier) {
        return token({{"grant_type", "authorization_code"},
                      {"code", code},
                      {"code_verifier", QString::fromLatin1(secret)},
                      {"redirect_uri", callback}});
    }
    Response refresh(const QString &refreshToken) {
        return token({{"grant_type", "refresh_token"}, {"refresh_token", refreshToken}});
    }
    // Uses the backend as the judge of an access token: 200 if it is accepted, 401 if not. The
    // token stays set on the client afterwards.
    int meWith(const QString &accessToken) {
        client->accessToken = accessToken;
        return client->get(client->api("/me")).status;
    }

private slots:
    void init() {
        server = std::make_unique<Server>();
        // There is no sign-in here, because the tests get their tokens by going through the login
        // themselves.
        client = std::make_unique<TestClient>(*server);
    }
    void cleanup() {
        // The client goes before the server it was built from.
        client.reset();
        server.reset();
    }

    void authorizeRedirectsToTheLoopbackCallback() {
        const Response response = authorize(authorizeParams());
        QCOMPARE(response.status, 302);
        const QUrl location(QString::fromUtf8(response.header("Location")));
        // With the query removed, the target has to be the callback exactly, port and path
        // included.
        QCOMPARE(location.adjusted(QUrl::RemoveQuery), QUrl(callback));
        QCOMPARE(QUrlQuery(location).queryItemValue("state"), QStringLiteral("state-1"));
        // The bound is a minimum length for the code; its content is up to the server.
        QVERIFY(QUrlQuery(location).queryItemValue("code").size() >= 32);
        // What the login asked for stays in the log for the client's tests.
        const QUrlQuery asked(server->requests("authorize").last().query);
        QCOMPARE(asked.queryItemValue("connection"), QStringLiteral("google-oauth2"));
        QCOMPARE(asked.queryItemValue("ios_device_id"), QStringLiteral("device-1"));
    }

    // The rows fall into two groups. With a wrong client or callback there is no accepted address
    // to send the browser to, so the answer is a plain 400. Other errors go back to the callback
    // as a redirect, where the app can read them.
    void authorizeRefusals_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value"); // empty: the parameter is left out
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error"); // the error redirected to the callback
        QTest::newRow("unknown client") << "client_id"
                                        << "SomeOtherClient0000000000000001" << 400 << QString();
        QTest::newRow("callback elsewhere") << "redirect_uri"
                                            << "http://example.com/cb" << 400 << QString();
        QTest::newRow("callback over https") << "redirect_uri"
                                             << "https://127.0.0.1:5000/cb" << 400 << QString();
        // The name is refused although it usually means the same machine: the callback has to use
        // the address 127.0.0.1.
        QTest::newRow("callback on localhost") << "redirect_uri"
                                               << "http://localhost:5000/cb" << 400 << QString();
        // The empty value makes the test leave the parameter out altogether, which is not the same
        // as sending it empty.
        QTest::newRow("no challenge") << "code_challenge" << QString() << 302 << "invalid_request";
        QTest::newRow("plain challenge") << "code_challenge_method"
                                         << "plain" << 302 << "invalid_request";
        QTest::newRow("token flow") << "response_type"
                                    << "token" << 302 << "unsupported_response_type";
        QTest::newRow("other audience") << "audience"
                                        << "https://api.example.com/v1" << 302 << "access_denied";
        QTest::newRow("unknown connection") << "connection"
                                            << "github" << 302 << "invalid_request";
    }
    void authorizeRefusals() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(int, status);
        QFETCH(QString, error);
        QList<QPair<QString, QString>> params;
        // Copies the valid request and changes the one parameter under test. With an empty value
        // neither branch appends, so the parameter disappears.
        for (const auto &param : authorizeParams()) {
            if (param.first != key)
                params.append(param);
            else if (!value.isEmpty())
                params.append({key, value});
        }
        const Response response = authorize(params);
        QCOMPARE(response.status, status);
        if (status == 400) {
            // An error meant for the user must not send the browser anywhere.
            QVERIFY(response.header("Location").isEmpty());
            return;
        }
        QCOMPARE(queryOf(response).queryItemValue("error"), error);
        // The state comes back with an error too, since the app needs it to match the answer to
        // its request.
        QCOMPARE(queryOf(response).queryItemValue("state"), QStringLiteral("state-1"));
        QVERIFY(!queryOf(response).hasQueryItem("code"));
    }

    void authorizeErrorOnDemand() {
        // The request below is a valid one, so the error can only come from the knob.
        server->updateKnobs([](Knobs &knobs) { knobs.identity.authorizeError = "access_denied"; });
        const QUrlQuery answer = queryOf(authorize(authorizeParams()));
        QCOMPARE(answer.queryItemValue("error"), QStringLiteral("access_denied"));
        // The text travels percent-encoded in the redirect, so it has to be fully decoded before
        // it is compared.
        QCOMPARE(answer.queryItemValue("error_description", QUrl::FullyDecoded),
                 QStringLiteral("The user denied access."));
    }

    // The token endpoint takes its parameters as JSON or as a form; both rows have to lead to the
    // same tokens.
    void codeExchangeGivesTokens_data() {
        QTest::addColumn<bool>("form");
        QTest::newRow("JSON body") << false;
        QTest::newRow("form body") << true;
    }
    void codeExchangeGivesTokens() {
        QFETCH(bool, form);
        const QString granted = code();
        Response response;
        if (form) {
            QNetworkRequest request(client->root("/oauth/token"));
            request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
            // As in authorize(), the callback is encoded before it goes in, because QUrlQuery does
            // not do it for a value that holds reserved characters.
            QUrlQuery body{{"grant_type", "authorization_code"},
                           {"client_id", server->deployment().clientId},
                           {"code", granted},
                           {"code_verifier", QString::fromLatin1(verifier)},
                           {"redirect_uri", QString::fromLatin1(QUrl::toPercentEncoding(callback))}};
            response = client->send(request, "POST", body.query(QUrl::FullyEncoded).toLatin1());
        } else {
            response = exchange(granted);
        }
        QCOMPARE(response.status, 200);
        const QJsonObject tokens = response.json();
        QCOMPARE(tokens.value("token_type").toString(), "Bearer");
        QCOMPARE(tokens.value("expires_in").toInt(), 3600);
        QVERIFY(!tokens.value("refresh_token").toString().isEmpty());

        const Deployment deployment = server->deployment();
        const QJsonObject access = Jwt::decode(tokens.value("access_token").toString().toLatin1());
        const QJsonObject id = Jwt::decode(tokens.value("id_token").toString().toLatin1());
        // These claims have to be the same in both tokens; the ones that differ are checked after
        // the loop.
        for (const QJsonObject &claims : {access, id}) {
            // The issuer has a slash at the end, which the origin itself does not have.
            QCOMPARE(claims.value("iss").toString(), deployment.origin.toString() + "/");
            // Compared as a difference, so the test does not depend on the time at which the token
            // was issued.
            QCOMPARE(claims.value("exp").toInteger() - claims.value("iat").toInteger(), 3600);
            // The whole object is compared, so the user id has to be the only entry in this claim.
            QCOMPARE(claims.value(deployment.claimNamespace).toObject(),
                     (QJsonObject{{"user_id", server->knobs().profile.userId}}));
            QCOMPARE(claims.value("sub").toString(), server->knobs().profile.subject);
        }
        // The access token lists its audiences in an array, while the ID token below names the
        // client as a single string.
        QVERIFY(access.value("aud").toArray().contains(deployment.audience));
        QCOMPARE(id.value("aud").toString(), deployment.clientId);
        // The nonce was given to /authorize and not to the exchange, so the server has to keep it
        // with the code.
        QCOMPARE(id.value("nonce").toString(), "nonce-1");
        QCOMPARE(id.value(deployment.origin.toString() + "/profile").toObject().value("email_verified"),
                 true);
        // Decoding alone does not show that the token is usable; the backend has to accept it as
        // well.
        QCOMPARE(meWith(tokens.value("access_token").toString()), 200);
    }

    void codeExchangeRefusals_data() {
        QTest::addColumn<QString>("variation");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::newRow("wrong verifier") << "verifier" << 403 << "invalid_grant";
        QTest::newRow("no verifier") << "no verifier" << 400 << "invalid_request";
        QTest::newRow("code used twice") << "reuse" << 403 << "invalid_grant";
        QTest::newRow("other callback") << "callback" << 403 << "invalid_grant";
        QTest::newRow("expired code") << "expired" << 403 << "invalid_grant";
        QTest::newRow("unknown client") << "client" << 401 << "invalid_client";
        QTest::newRow("unknown grant") << "grant" << 400 << "unsupported_grant_type";
    }
    void codeExchangeRefusals() {
        QFETCH(QString, variation);
        QFETCH(int, status);
        QFETCH(QString, error);
        // Each row starts from a valid code and valid parameters, so the refusal comes from the
        // one variation applied below.
        const QString granted = code();
        QJsonObject params{{"grant_type", "authorization_code"},
                           {"code", granted},
                           {"code_verifier", QString::fromLatin1(verifier)},
                           {"redirect_uri", callback}};
        // The wrong verifier differs only in the case of its last letter. For "reuse", the first
        // exchange has to succeed so that the one below is the second use. For "expired", the
        // server's clock is moved on by 301 seconds instead of waiting. The "client" row works
        // because token() leaves a client id alone that is already there.
        if (variation == u"verifier")
            params.insert("code_verifier", "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXK");
        else if (variation == u"no verifier")
            params.remove("code_verifier");
        else if (variation == u"reuse")
            QCOMPARE(exchange(granted).status, 200);
        else if (variation == u"callback")
            params.insert("redirect_uri", "http://127.0.0.1:53124/oauth/callback");
        else if (variation == u"expired")
            server->advanceClock(301);
        else if (variation == u"client")
            params.insert("client_id", "SomeOtherClient0000000000000001");
        else if (variation == u"grant")
            params.insert("grant_type", "password");
        const Response response = token(params);
        QCOMPARE(response.status, status);
        QCOMPARE(response.json().value("error").toString(), error);
        QVERIFY(!response.json().contains("access_token"));
    }

    void refreshRotatesAndDetectsReuse() {
        const QJsonObject first = exchange(code()).json();
        const QString firstRefresh = first.value("refresh_token").toString();
        const QJsonObject renewed = refresh(firstRefresh).json();
        const QString secondRefresh = renewed.value("refresh_token").toString();
        // Rotation has to give a new refresh token with each use; the same one coming back would
        // count as no rotation.
        QVERIFY(!secondRefresh.isEmpty() && secondRefresh != firstRefresh);
        QVERIFY(renewed.value("access_token").toString() != first.value("access_token").toString());
        QCOMPARE(meWith(renewed.value("access_token").toString()), 200);

        // The old token comes back: a copy is loose, so every token of this login goes.
        const Response reused = refresh(firstRefresh);
        QCOMPARE(reused.status, 403);
        QCOMPARE(reused.json().value("error").toString(), "invalid_grant");
        // This token was never used, yet it is refused, because it comes from the same login as
        // the one that was used twice.
        QCOMPARE(refresh(secondRefresh).status, 403);
        // Another login is not touched.
        QCOMPARE(refresh(exchange(code()).json().value("refresh_token").toString()).status, 200);
    }

    void refreshWithoutRotation() {
        server->updateKnobs([](Knobs &knobs) { knobs.identity.rotateRefreshTokens = false; });
        const QString refreshToken = exchange(code()).json().value("refresh_token").toString();
        // Without rotation the same token has to work again. The answers carry no refresh token,
        // so a client has to keep the one it has.
        for (int i = 0; i < 2; ++i) {
            const QJsonObject renewed = refresh(refreshToken).json();
            QVERIFY(!renewed.value("access_token").toString().isEmpty());
            QVERIFY(!renewed.contains("refresh_token"));
        }
    }

    void revokedRefreshTokenIsRefused() {
        const QString refreshToken = exchange(code()).json().value("refresh_token").toString();
        QNetworkRequest request(client->root("/oauth/revoke"));
        request.setRawHeader("Content-Type", "application/json");
        // The same body is sent twice: first for a live token, then for one that is already gone.
        const QJsonObject body{{"client_id", server->deployment().clientId}, {"token", refreshToken}};
        QCOMPARE(client->send(request, "POST", QJsonDocument(body).toJson()).status, 200);
        QCOMPARE(refresh(refreshToken).status, 403);
        // Revoking an unknown token looks the same from outside.
        QCOMPARE(client->send(request, "POST", QJsonDocument(body).toJson()).status, 200);
    }

    void tokenShapeKnobs() {
        // Set before the login, since the checks below look at tokens issued under these settings.
        server->updateKnobs([](Knobs &knobs) {
            knobs.identity.includeUserIdClaim = false;
            knobs.identity.emailVerified = false;
            knobs.identity.tokenLifetime = 30;
        });
        const QJsonObject tokens = exchange(code()).json();
        QCOMPARE(tokens.value("expires_in").toInt(), 30);
        const Deployment deployment = server->deployment();
        // Both tokens have to follow the knobs, not just the one the backend sees.
        for (const QString &key : {QStringLiteral("access_token"), QStringLiteral("id_token")}) {
            const QJsonObject claims = Jwt::decode(tokens.value(key).toString().toLatin1());
            QVERIFY(!claims.contains(deployment.claimNamespace)); // onboarding: no user yet
            QCOMPARE(
                claims.value(deployment.origin.toString() + "/profile").toObject().value("email_verified"),
                false);
        }
        // Checked while the token is still fresh: the missing user claim does not keep the backend
        // from accepting it, so the 401 below comes from its age alone.
        QCOMPARE(meWith(tokens.value("access_token").toString()), 200);
        // One second past the lifetime of 30 set above.
        server->advanceClock(31);
        QCOMPARE(meWith(tokens.value("access_token").toString()), 401);
    }

    void withoutOfflineAccessNoRefreshToken() {
        QList<QPair<QString, QString>> params = authorizeParams();
        // Changes the copy in place by reference. Only the scope differs from the normal login,
        // and it lacks offline_access.
        for (auto &param : params) {
            if (param.first == u"scope")
                param.second = "openid email profile";
        }
        // code() always sends the default parameters, so the code is taken from this changed
        // request by hand.
        const QString granted = queryOf(authorize(params)).queryItemValue("code");
        const QJsonObject tokens = exchange(granted).json();
        QVERIFY(!tokens.value("access_token").toString().isEmpty());
        QVERIFY(!tokens.contains("refresh_token"));
    }

    // A return address is optional: without one the answer is a plain 200, with an accepted one a
    // redirect, and with any other host a 400.
    void logout_data() {
        QTest::addColumn<QString>("returnTo");
        QTest::addColumn<int>("status");
        QTest::newRow("back to the app") << "http://127.0.0.1:53123/logged-out" << 302;
        QTest::newRow("elsewhere") << "https://example.com/" << 400;
        QTest::newRow("nowhere") << QString() << 200;
    }
    void logout() {
        QFETCH(QString, returnTo);
        QFETCH(int, status);
        QUrl url = client->root("/v2/logout");
        QUrlQuery query{{"client_id", server->deployment().clientId}};
        // An empty address is left out of the request, not sent as an empty parameter.
        if (!returnTo.isEmpty())
            query.addQueryItem("returnTo", QString::fromLatin1(QUrl::toPercentEncoding(returnTo)));
        url.setQuery(query);
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        const Response response = client->send(request, "GET");
        QCOMPARE(response.status, status);
        // The address has to come back exactly as it was given, decoded once.
        if (status == 302)
            QCOMPARE(QString::fromUtf8(response.header("Location")), returnTo);
    }

    // The onboarding pages' hooks: following the verification link verifies the address, and the
    // sign-up form assigns the user and sends the browser back to the app; the tokens issued after
    // each show it.
    void onboardingPagesVerifyTheAddressAndAssignTheUser() {
        server->updateKnobs([](Knobs &knobs) {
            knobs.identity.includeUserIdClaim = false;
            knobs.identity.emailVerified = false;
        });
        const Response verified = client->get(client->root("/verify_email"));
        QCOMPARE(verified.status, 200);
        QVERIFY(verified.body.contains("href=\"vantrel://app/auth/email_verification\""));
        QVERIFY(server->knobs().identity.emailVerified);
        // Verifying the address must not assign the user as well: the two steps of onboarding are
        // separate.
        QVERIFY(!server->knobs().identity.includeUserIdClaim);

        const Response form = client->get(client->root("/signup_ext?app=ioschat"));
        QCOMPARE(form.status, 200);
        QVERIFY(form.body.contains("href=\"vantrel://app/logout\""));
        QNetworkRequest request(client->root("/signup_ext"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        // The target has the app's own scheme, which Qt's network access cannot open, so the
        // redirect is only read.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        const Response created = client->send(request, "POST");
        // 303 tells the browser to go on with a GET instead of sending the form again.
        QCOMPARE(created.status, 303);
        QCOMPARE(created.header("Location"), "vantrel://app/ext_callback");
        // A new login after the sign-up, because the claims are written when a token is issued.
        const QJsonObject claims =
            Jwt::decode(exchange(code()).json().value("access_token").toString().toLatin1());
        QCOMPARE(claims.value(server->deployment().claimNamespace).toObject().value("user_id").toString(),
                 server->knobs().profile.userId);
    }
};

VANTREL_TEST_CLASS(EmulatorIdentityTest)
#include "EmulatorIdentityTest.moc"
