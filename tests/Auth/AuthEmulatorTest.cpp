// The sign-in session against the local emulator of the identity service and the backend: the real
// client over real sockets, the browser played by a network client that follows the redirects.
#include "Auth/Auth.h"
#include "Auth/AuthError.h"
#include "Emulator/Server.h"
#include "Platform/Identity/IdentityError.h"
#include "SessionFixture.h"
#include "Support/Await.h"
#include "Support/TestMain.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>
#include <qcoro/qcoronetworkreply.h>

using namespace AuthTestSupport;
using namespace std::chrono_literals;
using Auth::AuthError;
using Auth::AuthState;
using Auth::LoginConnection;
using Platform::IdentityError;
using TestSupport::awaitTask;

namespace {

using ReplyPtr = std::unique_ptr<QNetworkReply>;

// A reply that got no HTTP answer has no status attribute; the empty variant then reads as 0,
// which equals no real status.
int statusOf(QNetworkReply &reply) {
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// What the browser saw: the callback it was sent to and how our listener answered it.
struct BrowserLog {
    // An address is logged before it is loaded and its status after the answer, so this list can
    // be one entry ahead of the other.
    QList<QUrl> callbacks;
    QList<int> callbackStatuses;
};

// Plays the system browser: loads the login page, follows the service's redirect to the loopback
// callback (after tamper, if given), and then keeps the page until the login no longer needs it. A
// page that does not redirect, or a callback that is not accepted, makes the user give up.
QCoro::Task<void> browse(QUrl page, std::stop_token stop, std::function<QUrl(QUrl)> tamper,
                         std::shared_ptr<BrowserLog> log) {
    // Declared before the replies so that it is destroyed after them. It is their parent and would
    // otherwise delete them while the unique pointers still own them.
    QNetworkAccessManager network;
    QNetworkRequest request(page);
    // The redirect must not be followed automatically, because its target is what has to be read,
    // altered and logged here.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    ReplyPtr login(network.get(request));
    co_await login.get();
    QUrl callback = login->header(QNetworkRequest::LocationHeader).toUrl();
    // Without a Location header the variant is empty and gives an invalid address. Ending the task
    // is how the user giving up is played.
    if (!callback.isValid())
        co_return;
    if (tamper)
        callback = tamper(callback);
    // Logged after tamper has run, so the log shows the address that is really loaded.
    log->callbacks.append(callback);
    ReplyPtr answer(network.get(QNetworkRequest(callback)));
    co_await answer.get();
    log->callbackStatuses.append(statusOf(*answer));
    // The status is already in the log at this point, so a test can still see how a refused
    // callback was answered.
    if (statusOf(*answer) != 200)
        co_return;
    // The wakeup is made on the spot and given to nobody, so only the stop token ends the wait.
    // Returning earlier would look like the user closing the page.
    co_await Platform::Wakeup::make()->wait(stop);
}

// Gives just the HTTP status, as 200 is enough to show that the backend accepts the token. The
// parameters are values because a coroutine goes on after its first suspension, when whatever a
// reference pointed to may be gone.
QCoro::Task<int> getMe(QUrl url, QString accessToken) {
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + accessToken.toLatin1());
    request.setRawHeader("TVK-Client-Type", "ios");
    request.setRawHeader("TVK-Device-Id", deviceId.toLatin1());
    ReplyPtr reply(network.get(request));
    co_await reply.get();
    co_return statusOf(*reply);
}

// Revokes the token at the service, past the session. The session still holds it and learns of the
// revocation only when it next tries to renew.
QCoro::Task<void> revokeOutOfBand(QUrl url, QString clientId, QString refreshToken) {
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    // Both values are percent-encoded because the body is a form: a plain "&" would end the value
    // and a "+" would be read as a space.
    ReplyPtr reply(network.post(request, "client_id=" + QUrl::toPercentEncoding(clientId) +
                                             "&token=" + QUrl::toPercentEncoding(refreshToken)));
    co_await reply.get();
}

// A QCoro task starts running when it is called, so the first loop has all the calls under way
// before the second awaits one of them. Awaiting in the first loop would run them one after
// another and test nothing shared.
QCoro::Task<QList<QString>> concurrentTokens(std::shared_ptr<Auth::Auth0Auth> session, int callers) {
    std::vector<QCoro::Task<QString>> tasks;
    for (int i = 0; i < callers; ++i)
        tasks.push_back(session->token());
    QList<QString> tokens;
    for (auto &task : tasks)
        tokens.append(co_await task);
    co_return tokens;
}

// Ties one emulator to one session. The server is declared first, so it is running before the
// fixture needs its deployment and is still there when the session is destroyed. The fixture is a
// pointer because its configuration can be filled only in the constructor's body.
struct EmulatorSession {
    Emulator::Server server;
    std::unique_ptr<SessionFixture> fixture;
    std::shared_ptr<BrowserLog> browser = std::make_shared<BrowserLog>();

    EmulatorSession() {
        const Emulator::Deployment deployment = server.deployment();
        Platform::DeploymentConfig config;
        config.identityOrigin = deployment.origin;
        config.clientId = deployment.clientId;
        config.audience = deployment.audience;
        config.userIdClaimNamespace = deployment.claimNamespace;
        fixture = std::make_unique<SessionFixture>(config);
        followRedirects();
    }

    // May be called again to replace the browser, as a test does to add a tamper. The handler
    // holds copies of tamper and of the shared log instead of this object, so a page still loading
    // keeps its log alive.
    void followRedirects(std::function<QUrl(QUrl)> tamper = {}) {
        fixture->presenter->onLogin = [tamper, log = browser](QUrl url, std::stop_token stop) {
            return browse(url, std::move(stop), tamper, log);
        };
    }
    Auth::Auth0Auth &session() { return *fixture->session; }
    // Reads the store afresh at each call, so a result kept from before a renewal can be compared
    // with a later one. If the record cannot be read, value() throws and the test fails.
    Platform::IdentityCredentials stored() const {
        return Platform::IdentityCredentials::fromRecord(fixture->storedRecord().value_or(QByteArray()))
            .value();
    }
    int me(const QString &accessToken) {
        return awaitTask(
            getMe(QUrl(server.backendBaseUrl().toString() + QStringLiteral("/me")), accessToken));
    }
    // Moves both clocks, so the stored access token is as close to its expiry as the test needs.
    void advance(std::chrono::seconds seconds) {
        // Both have to move by the same amount: the session judges by one clock whether to renew,
        // and the emulator by the other what it accepts.
        fixture->clock->advance(seconds);
        server.advanceClock(seconds.count());
    }
};

// A token as a provider's answer may carry it: the client reads its claims without the signature.
QString unsignedToken(const QJsonObject &claims) {
    // A JWT is three parts joined by dots, each in base64url without padding; the "+", "/" and "="
    // of ordinary base64 have no place in it.
    const auto part = [](const QByteArray &bytes) {
        return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    return QString::fromLatin1(part(R"({"alg":"none"})") + '.' +
                               part(QJsonDocument(claims).toJson(QJsonDocument::Compact)) + '.' +
                               part("none"));
}

// The token endpoint answers once with body instead of its own answer.
Emulator::Fault tokenAnswer(const QJsonObject &body) {
    Emulator::Fault fault;
    fault.status = 200;
    fault.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    fault.times = 1;
    return fault;
}

// Runs the task and returns a copy of the error it throws, so that a test can compare kind and
// text. An exception of another type passes straight through, and a task that succeeds ends in the
// runtime_error, so neither can be taken for the expected failure. The test names Error; T follows
// from the task.
template <typename Error, typename T>
Error errorOf(QCoro::Task<T> task) {
    try {
        awaitTask(std::move(task));
    } catch (const Error &e) {
        return e;
    }
    throw std::runtime_error("the expected error was not thrown");
}

} // namespace

// Each test makes an EmulatorSession of its own, so requests, faults, clocks and stored
// credentials do not carry over from one to the next.
class AuthEmulatorTest : public QObject {
    Q_OBJECT

private slots:
    void aFullLoginGivesATokenTheBackendAccepts() {
        EmulatorSession e;
        StateRecorder recorder(e.session().authStatePublisher());

        const QString accessToken = awaitTask(e.session().login(LoginConnection::auth0));

        QCOMPARE(e.browser->callbackStatuses, QList<int>{200});
        // The single request is the exchange of the code; a login must not renew straight
        // afterwards.
        QCOMPARE(e.server.requests(QStringLiteral("token")).size(), 1);
        QCOMPARE(e.stored().accessToken, accessToken);
        QVERIFY(e.stored().refreshToken.has_value());
        QCOMPARE(e.me(accessToken), 200);
        // The state may be published only after login has returned, so it is polled for instead of
        // compared at once.
        QTRY_COMPARE_WITH_TIMEOUT(recorder.states.last(), std::optional(AuthState::token(accessToken)),
                                  TestSupport::eventWaitMs);
        QCOMPARE(e.fixture->trackedNames(), (QStringList{QStringLiteral("iOS: Auth: Login Attempt"),
                                                         QStringLiteral("iOS: Auth: Login Success")}));
        QCOMPARE(e.fixture->tracked->last().properties.value(QStringLiteral("connection")).toString(),
                 QStringLiteral("auth0"));
    }

    // Five callers at once while the token expires in 30 seconds: one renewal, one new token.
    void concurrentCallersShareOneRenewal() {
        EmulatorSession e;
        const QString first = awaitTask(e.session().login(LoginConnection::apple));
        // An access token lasts 3600 seconds, so after 3570 it has 30 left: not yet expired, but
        // near enough to its end for token() to renew it.
        e.advance(3600s - 30s);
        // The login has asked the token endpoint once already; clearing the list leaves only
        // renewals to be counted.
        e.server.clearRequests();

        const QList<QString> tokens = awaitTask(concurrentTokens(e.fixture->session, 5));

        QCOMPARE(e.server.requests(QStringLiteral("token")).size(), 1);
        // Five equal answers collapse to one element of the set, so each caller got the token of
        // the same renewal.
        QCOMPARE(QSet<QString>(tokens.begin(), tokens.end()).size(), 1);
        QVERIFY(tokens.first() != first);
        QCOMPARE(e.me(tokens.first()), 200);
        // A valid token is handed out without asking the service.
        QCOMPARE(awaitTask(e.session().token()), tokens.first());
        QCOMPARE(e.server.requests(QStringLiteral("token")).size(), 1);
    }

    void rotatedRefreshTokensKeepWorking() {
        EmulatorSession e;
        awaitTask(e.session().login(LoginConnection::google));
        QStringList refreshTokens{*e.stored().refreshToken};
        for (int renewal = 0; renewal < 3; ++renewal) {
            // A whole lifetime passes, so each token() call has to renew, using the refresh token
            // that the round before left in the store.
            e.advance(3600s);
            const QString token = awaitTask(e.session().token());
            QCOMPARE(e.me(token), 200);
            refreshTokens.append(*e.stored().refreshToken);
        }
        // One token from the login and one from each of three renewals make 4. Had the store kept
        // an old one, the set would be smaller.
        QCOMPARE(QSet<QString>(refreshTokens.begin(), refreshTokens.end()).size(), 4);
    }

    void aForcedRenewalReplacesValidCredentials() {
        EmulatorSession e;
        const QString first = awaitTask(e.session().login(LoginConnection::auth0));
        const QString firstRefresh = *e.stored().refreshToken;
        StateRecorder recorder(e.session().authStatePublisher());

        // The token has its full lifetime left, so token() would just hand it out; only the forced
        // call goes to the service.
        awaitTask(e.session().forceRenewCredentials());

        const auto renewed = e.stored();
        QVERIFY(renewed.accessToken != first);
        QVERIFY(*renewed.refreshToken != firstRefresh);
        QTRY_COMPARE_WITH_TIMEOUT(recorder.states.last(),
                                  std::optional(AuthState::token(renewed.accessToken)),
                                  TestSupport::eventWaitMs);
        QCOMPARE(awaitTask(e.session().token()), renewed.accessToken);

        // The service can still renew; it is the write to the keychain afterwards that fails.
        // Hence the error is an AuthError about saving and not an IdentityError.
        e.fixture->keychain->failNext(Platform::InMemorySecureStore::Operation::write,
                                      Platform::InMemorySecureStore::Code::accessDenied);
        const AuthError refused = errorOf<AuthError>(e.session().forceRenewCredentials());
        QCOMPARE(refused.kind(), AuthError::Kind::couldNotSaveCredentials);
        // The keyring's own report goes with it, so that the log says what refused.
        QVERIFY2(QByteArray(refused.what()).contains("cannot write secure item"), refused.what());
    }

    void aRefusedRefreshTokenSignsOut() {
        EmulatorSession e;
        awaitTask(e.session().login(LoginConnection::microsoft));
        StateRecorder recorder(e.session().authStatePublisher());
        awaitTask(
            revokeOutOfBand(e.server.deployment().origin.resolved(QUrl(QStringLiteral("/oauth/revoke"))),
                            e.server.deployment().clientId, *e.stored().refreshToken));
        // Before its expiry the stored access token would be handed out without a request, and the
        // revocation would stay unnoticed.
        e.advance(3600s);

        QCOMPARE(errorOf<IdentityError>(e.session().token()).kind(), IdentityError::Kind::invalidGrant);

        // A refusal by the service is final, so the credentials are removed. Compare
        // aServerErrorOrNoAnswerKeepsTheSession, where they must stay.
        QVERIFY(!e.fixture->storedRecord());
        QTRY_COMPARE_WITH_TIMEOUT(recorder.states.last(), std::optional(AuthState::noToken()),
                                  TestSupport::eventWaitMs);
        // The second call finds nothing stored and fails before it could ask the service, so the
        // type of the error changes along with its kind.
        QCOMPARE(errorOf<AuthError>(e.session().token()).kind(), AuthError::Kind::noValidCredentialsFound);
    }

    void aServerErrorOrNoAnswerKeepsTheSession_data() {
        QTest::addColumn<Emulator::Fault>("fault");
        QTest::addColumn<IdentityError::Kind>("kind");
        Emulator::Fault serverError;
        serverError.status = 503;
        serverError.times = 1;
        Emulator::Fault dropped;
        dropped.dropBeforeResponse = true;
        dropped.times = 2;
        QTest::newRow("503") << serverError << IdentityError::Kind::server;
        QTest::newRow("dropped") << dropped << IdentityError::Kind::transport;
        // The status is 200, but a lifetime that is present and no number counts as a fault of the
        // service. A lifetime that is missing is treated differently: the renewal test below
        // expects a fallback for it.
        QTest::newRow("lifetime no number")
            << tokenAnswer({{QStringLiteral("access_token"), QStringLiteral("provider-access")},
                            {QStringLiteral("expires_in"), QStringLiteral("soon")}})
            << IdentityError::Kind::server;
    }

    void aServerErrorOrNoAnswerKeepsTheSession() {
        QFETCH(Emulator::Fault, fault);
        QFETCH(IdentityError::Kind, kind);
        EmulatorSession e;
        const QString token = awaitTask(e.session().login(LoginConnection::auth0));
        const auto record = e.fixture->storedRecord();
        StateRecorder recorder(e.session().authStatePublisher());
        // The token has to be expired, or token() would not ask the service and the fault would
        // not be met.
        e.advance(3600s);
        e.server.setFault(QStringLiteral("token"), fault);

        QCOMPARE(errorOf<IdentityError>(e.session().token()).kind(), kind);

        // The record is compared as stored bytes, so a failed renewal may not even rewrite it.
        QCOMPARE(e.fixture->storedRecord(), record);
        // last() must not be called on an empty list, so the first state is awaited before it is
        // read.
        QTRY_VERIFY_WITH_TIMEOUT(!recorder.states.isEmpty(), TestSupport::eventWaitMs);
        // The state still carries the old token although it has expired: a passing failure must
        // not show as a sign-out.
        QCOMPARE(recorder.states.last(), std::optional(AuthState::token(token)));
        // Removes whatever is left of the fault. That the next call gives a new token shows the
        // kept refresh token is still good.
        e.server.clearFaults();
        QVERIFY(awaitTask(e.session().token()) != token);
    }

    // Standard providers may send the lifetime as text or not at all, and leave the id token out of a
    // renewal: the session goes on with the sign-in's id token and refresh token.
    void aRenewalAnswerIsReadAsProvidersSendIt_data() {
        // Undefined stands for an answer without expires_in; the test then leaves the key out
        // instead of sending a null.
        QTest::addColumn<QJsonValue>("expiresIn");
        QTest::addColumn<int>("tokenExpiresIn"); // the access token's own "exp" from now; 0: opaque token
        QTest::addColumn<int>("lifetime");
        QTest::newRow("lifetime as text") << QJsonValue(QStringLiteral("1800")) << 0 << 1800;
        QTest::newRow("lifetime as number") << QJsonValue(1800) << 0 << 1800;
        // With no lifetime in the answer, the access token's own "exp" decides, here 900 seconds
        // from now. An opaque token has no claims to read, so the next row expects an hour.
        QTest::newRow("no lifetime, the token's expiry") << QJsonValue(QJsonValue::Undefined) << 900 << 900;
        QTest::newRow("no lifetime, an opaque token") << QJsonValue(QJsonValue::Undefined) << 0 << 3600;
    }

    void aRenewalAnswerIsReadAsProvidersSendIt() {
        QFETCH(QJsonValue, expiresIn);
        QFETCH(int, tokenExpiresIn);
        QFETCH(int, lifetime);
        EmulatorSession e;
        awaitTask(e.session().login(LoginConnection::auth0));
        const Platform::IdentityCredentials signedIn = e.stored();
        e.advance(3600s);
        // Read after the clocks have moved, so it is the moment of the renewal. The clock then
        // stands still, which lets expiresAt be compared exactly: for "1800" it is now plus 1800
        // seconds.
        const QDateTime now = e.fixture->clock->now();
        const QString accessToken =
            tokenExpiresIn == 0
                ? QStringLiteral("provider-access")
                : unsignedToken({{QStringLiteral("exp"), now.addSecs(tokenExpiresIn).toSecsSinceEpoch()}});
        QJsonObject answer{{QStringLiteral("access_token"), accessToken},
                           {QStringLiteral("token_type"), QStringLiteral("Bearer")}};
        if (!expiresIn.isUndefined())
            answer.insert(QStringLiteral("expires_in"), expiresIn);
        e.server.setFault(QStringLiteral("token"), tokenAnswer(answer));

        QCOMPARE(awaitTask(e.session().token()), accessToken);

        const Platform::IdentityCredentials renewed = e.stored();
        QCOMPARE(renewed.accessToken, accessToken);
        QCOMPARE(renewed.expiresAt, now.addSecs(lifetime));
        // Keeps the next check from passing for nothing, as two empty id tokens would be equal
        // too.
        QVERIFY(!signedIn.idToken.isEmpty());
        QCOMPARE(renewed.idToken, signedIn.idToken);
        // The answer carried no refresh token, so the one from the sign-in has to survive the
        // renewal.
        QCOMPARE(renewed.refreshToken, signedIn.refreshToken);
    }

    // The sign-in itself with a provider that sends the lifetime as text.
    void aLoginAnswerWithItsLifetimeAsTextSignsIn() {
        EmulatorSession e;
        const Emulator::Deployment deployment = e.server.deployment();
        const QDateTime now = e.fixture->clock->now();
        // The id token has to repeat the nonce of this login, which is known only from the address
        // of the page. The token answer is therefore built here, before browse loads the callback
        // that leads to the code exchange.
        e.fixture->presenter->onLogin = [&e, deployment, now](QUrl url, std::stop_token stop) {
            // For the issuer, a trailing slash is removed and one is added, so there is exactly
            // one whether or not the origin had it.
            const QJsonObject idClaims{
                {QStringLiteral("iss"), deployment.origin.toString(QUrl::StripTrailingSlash) + u'/'},
                {QStringLiteral("aud"), deployment.clientId},
                {QStringLiteral("exp"), now.addSecs(3600).toSecsSinceEpoch()},
                {QStringLiteral("nonce"),
                 QUrlQuery(url).queryItemValue(QStringLiteral("nonce"), QUrl::FullyDecoded)}};
            e.server.setFault(
                QStringLiteral("token"),
                tokenAnswer({{QStringLiteral("access_token"), QStringLiteral("provider-access")},
                             {QStringLiteral("id_token"), unsignedToken(idClaims)},
                             {QStringLiteral("refresh_token"), QStringLiteral("provider-refresh")},
                             {QStringLiteral("expires_in"), QStringLiteral("7200")}}));
            return browse(url, std::move(stop), {}, e.browser);
        };

        QCOMPARE(awaitTask(e.session().login(LoginConnection::auth0)), QStringLiteral("provider-access"));

        QCOMPARE(e.stored().expiresAt, now.addSecs(7200));
        QCOMPARE(e.stored().refreshToken, std::optional<QString>(QStringLiteral("provider-refresh")));
    }

    void aCallbackWithAnotherStateIsRefused() {
        EmulatorSession e;
        e.followRedirects([](QUrl callback) {
            QUrlQuery query(callback);
            // addQueryItem adds a further item and does not replace, so the real state has to go
            // first.
            query.removeAllQueryItems(QStringLiteral("state"));
            query.addQueryItem(QStringLiteral("state"), QStringLiteral("forged"));
            callback.setQuery(query);
            return callback;
        });

        // The listener refuses the forged callback with 400 and goes on waiting; browse then gives
        // up, and the login ends as if the user had closed the page.
        QCOMPARE(errorOf<AuthError>(e.session().login(LoginConnection::auth0)).kind(),
                 AuthError::Kind::userCancelled);

        QCOMPARE(e.browser->callbackStatuses, QList<int>{400});
        // No token request means that the code from the forged callback was not exchanged.
        QVERIFY(e.server.requests(QStringLiteral("token")).isEmpty());
        QVERIFY(!e.fixture->storedRecord());
    }

    void anErrorOnTheCallbackFailsTheLogin() {
        EmulatorSession e;
        e.server.updateKnobs(
            [](Emulator::Knobs &knobs) { knobs.identity.authorizeError = QStringLiteral("access_denied"); });

        const AuthError error = errorOf<AuthError>(e.session().login(LoginConnection::all));

        // This callback carries the right state, so it is accepted and its error ends the login.
        // The forged one above is ignored, which is why that login ends as userCancelled instead.
        QCOMPARE(error.kind(), AuthError::Kind::webAuthFailed);
        // The login ends at once, yet the browser still shows the page asking to close it.
        QTRY_COMPARE_WITH_TIMEOUT(e.browser->callbackStatuses, QList<int>{200}, TestSupport::eventWaitMs);
        QVERIFY(e.server.requests(QStringLiteral("token")).isEmpty());
        QCOMPARE(e.fixture->trackedNames().last(), QStringLiteral("iOS: Auth: Login Failure"));
    }

    void aStoredRefreshTokenSignsIn() {
        EmulatorSession e;
        Auth::Auth auth(e.fixture->session);
        // Credentials issued by the emulator directly, without a browser or the session, so the
        // store is still empty when the refresh token is handed over.
        const Emulator::Credentials issued = e.server.signIn();

        const QString token = awaitTask(auth.setAndRefreshToken(issued.refreshToken));

        // A different access token shows that the refresh token was used at the service and not
        // merely stored.
        QVERIFY(token != issued.accessToken);
        QCOMPARE(e.me(token), 200);
        QVERIFY(awaitTask(auth.refreshToken()).has_value());
    }

    void logoutRevokesAndOpensTheLogoutPage() {
        EmulatorSession e;
        awaitTask(e.session().login(LoginConnection::auth0));
        // Copied before the logout, which removes the stored record; the token is tried once more
        // at the end.
        const QString refreshToken = *e.stored().refreshToken;

        awaitTask(e.session().logout());

        QCOMPARE(e.server.requests(QStringLiteral("revoke")).size(), 1);
        QVERIFY(!e.fixture->storedRecord());
        QCOMPARE(e.fixture->presenter->logoutPages.size(), 1);
        QCOMPARE(e.fixture->presenter->logoutPages.first().path(), QStringLiteral("/v2/logout"));
        // A logout in which each step succeeds has nothing to report; the presenter's failure is
        // left to the next test.
        QVERIFY(e.fixture->logger->calls().empty());
        // The service no longer renews with it.
        awaitTask(e.session().setRefreshToken(refreshToken));
        // The refusal comes from the service, so the logout has revoked the token there and not
        // just forgotten it here.
        QCOMPARE(errorOf<IdentityError>(e.session().token()).kind(), IdentityError::Kind::invalidGrant);
    }

    // A session's whole life, failures included: no log record carries a token, the code or the
    // callback's query.
    void capturedLogsHoldNoSecret() {
        EmulatorSession e;
        QStringList secrets;
        // Called after the login and again after the renewal, because a renewal replaces the
        // stored tokens and the earlier ones must not be logged either.
        const auto keep = [&] {
            const auto credentials = e.stored();
            secrets << credentials.accessToken << credentials.idToken
                    << credentials.refreshToken.value_or(QString());
        };
        awaitTask(e.session().login(LoginConnection::auth0));
        keep();
        const QUrlQuery callback(e.browser->callbacks.first());
        secrets << callback.queryItemValue(QStringLiteral("code"))
                << callback.queryItemValue(QStringLiteral("state"));
        e.advance(3600s);
        awaitTask(e.session().token());
        keep();
        Emulator::Fault serverError;
        serverError.status = 500;
        serverError.body = QByteArray(R"({"error":"server_error"})");
        serverError.times = 1;
        e.server.setFault(QStringLiteral("token"), serverError);
        // The successful renewal above began a new lifetime, so a further hour is needed before
        // token() asks the service and meets the fault.
        e.advance(3600s);
        // The returned error is not needed, but errorOf still throws if the call succeeds, so the
        // failure is sure to have happened.
        errorOf<IdentityError>(e.session().token());
        awaitTask(
            revokeOutOfBand(e.server.deployment().origin.resolved(QUrl(QStringLiteral("/oauth/revoke"))),
                            e.server.deployment().clientId, *e.stored().refreshToken));
        // The failed renewal has kept the expired credentials, so this call tries again and is now
        // refused because of the revocation.
        errorOf<IdentityError>(e.session().token());
        e.fixture->presenter->logoutFails = true;
        awaitTask(e.session().logout());

        // The failures provoked above, a server error, a refused token and a failing logout page,
        // have to leave records; with an empty log the loop below would prove nothing.
        QVERIFY(e.fixture->logger->calls().size() >= 3);
        for (const auto &call : e.fixture->logger->calls()) {
            // Message, error text and attributes are searched together, so it does not matter in
            // which of them a secret would turn up.
            const QString text = call.message + u' ' + call.error + u' ' +
                                 QString::fromUtf8(QJsonDocument(call.attributes).toJson());
            for (const QString &secret : secrets) {
                // Every text contains the empty string, so a secret that was never captured is
                // reported here and not as a leak by the next check.
                QVERIFY(!secret.isEmpty());
                QVERIFY2(!text.contains(secret), qPrintable(call.message));
            }
        }
    }
};

VANTREL_TEST_CLASS(AuthEmulatorTest)
#include "AuthEmulatorTest.moc"
