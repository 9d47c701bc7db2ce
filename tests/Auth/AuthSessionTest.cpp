/*
 * Drives the session that SessionFixture builds through login, token, renewal and logout while the
 * identity service refuses every connection. The outcome of a test is thus set by what
 * ScriptedPresenter does with the page and by what the in-memory keychain holds. Each test then
 * compares what the session leaves behind: the kind of error, the published states, the tracked
 * events, the log lines and the stored record. A few tests do without the fixture, such as the one
 * that puts the facade over a stub back end. States can arrive after the call that caused them, so
 * the tests wait for the expected number before they compare the sequence.
 */
#include "Analytics/Tracker.h"
#include "Auth/Auth.h"
#include "Auth/AuthError.h"
#include "Platform/Identity/IdentityError.h"
#include "SessionFixture.h"
#include "Support/Await.h"
#include "Support/TestMain.h"

#include <QUrlQuery>

using namespace AuthTestSupport;
using Auth::AuthError;
using Auth::AuthState;
using Auth::LoginConnection;
using TestSupport::awaitTask;

namespace {

// Nothing listens on port 1 of the loopback: every call to the identity service fails at once.
Platform::DeploymentConfig unreachableService() {
    Platform::DeploymentConfig config;
    config.identityOrigin = QUrl(QStringLiteral("http://127.0.0.1:1"));
    // The client id and the audience come back in the query of the login page, where
    // everyLoginAsksForItsConnection compares them as literals; change both places together.
    config.clientId = QStringLiteral("TestClient");
    config.audience = QStringLiteral("https://api.example.test/v1");
    return config;
}

// Runs the task to its end and returns the kind of the AuthError it threw; a value the task
// returns is dropped. An exception of another type is not caught here and reaches the test as it
// is.
template <typename T>
AuthError::Kind authErrorOf(QCoro::Task<T> task) {
    try {
        awaitTask(std::move(task));
    } catch (const AuthError &e) {
        return e.kind();
    }
    // Reached only when the task ended without throwing. Throwing here keeps a success from being
    // taken for one of the kinds.
    throw std::runtime_error("no AuthError");
}

// A back end that publishes whatever the test sets.
class StubAuthType final : public Auth::AuthType {
public:
    // Public so that a test can publish by calling set. It starts without a value, which is also
    // what the facade reports before it has heard anything.
    Toolbelt::MainActorPublished<std::optional<AuthState>> state{std::nullopt};
    Platform::Publisher<std::optional<AuthState>> authStatePublisher() const override {
        return state.publisher();
    }
    // This and the overrides below finish at once with fixed results and do not touch state, so
    // the facade sees only the states the test sets.
    QCoro::Task<void> setRefreshToken(QString) override { co_return; }
    QCoro::Task<std::optional<QString>> refreshToken() override { co_return std::nullopt; }
    QCoro::Task<QString> token() override { co_return QStringLiteral("access"); }
    QCoro::Task<QString> login(LoginConnection, std::stop_token) override {
        co_return QStringLiteral("access");
    }
    QCoro::Task<void> logout() override { co_return; }
    QCoro::Task<void> reset() override { co_return; }
    QCoro::Task<void> forceRenewCredentials() override { co_return; }
};

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the slot named without that suffix.
class AuthSessionTest : public QObject {
    Q_OBJECT

private slots:
    void descriptionsNeverShowTheToken() {
        // The sample token contains the word secret, which the check on the debug text looks for.
        // Description and QDebug output are checked separately because each could print the token
        // on its own.
        const AuthState state = AuthState::token(QStringLiteral("eyJsecret.token.value"));
        QString debugText;
        // The temporary QDebug is destroyed at the end of this statement, so its output is
        // complete in debugText before the checks run.
        QDebug(&debugText) << state;
        QCOMPARE(state.description(), QStringLiteral("token(<redacted>)"));
        QVERIFY(!debugText.contains(QStringLiteral("secret")));
        QCOMPARE(AuthState::noToken().description(), QStringLiteral("noToken"));
    }

    // The back end already holds a token when the facade is built, yet the facade must first
    // report no value and take over the token later. The recorder therefore ends with four states:
    // the empty start, the token and noToken twice.
    void theFacadeStartsAbsentAndMirrorsEveryReport() {
        auto backEnd = std::make_shared<StubAuthType>();
        backEnd->state.set(AuthState::token(QStringLiteral("a")));
        Auth::Auth auth(backEnd);
        StateRecorder recorder(auth.authStatePublisher());
        QVERIFY(!auth.authState().has_value());

        // Waits for the token before anything else is published, so that it has its own place in
        // the recorded order.
        QTRY_COMPARE_WITH_TIMEOUT(auth.authState(), std::optional(AuthState::token(QStringLiteral("a"))),
                                  TestSupport::eventWaitMs);
        // The same state is set twice on purpose. If equal reports were merged, the recorder would
        // stop at three states and the wait for four would time out.
        backEnd->state.set(AuthState::noToken());
        backEnd->state.set(AuthState::noToken());
        QTRY_COMPARE_WITH_TIMEOUT(recorder.states.size(), 4, TestSupport::eventWaitMs);
        QCOMPARE(recorder.states,
                 (QList<std::optional<AuthState>>{std::nullopt, AuthState::token(QStringLiteral("a")),
                                                  AuthState::noToken(), AuthState::noToken()}));
    }

    void theContainerMakesOneSession() {
        Platform::Container container;
        Auth::Auth0Auth::Dependencies dependencies;
        dependencies.config = unreachableService();
        dependencies.keychain = std::make_shared<Platform::InMemorySecureStore>();
        dependencies.presenter = std::make_shared<ScriptedPresenter>();
        Auth::registerAuth(container, dependencies);
        // Put in place before the first resolve, so that it is there for whatever is made at that
        // point.
        container.override(Analytics::trackerKey, std::make_shared<Analytics::Tracker>());
        const auto auth = container.resolve(Auth::authKey);
        // Compares the pointers, not the contents, so a second session with the same state would
        // still fail.
        QCOMPARE(container.resolve(Auth::authKey), auth);
        QCOMPARE(auth->authState(), std::nullopt);
    }

    // The raw name is what analytics and the log show, while identityConnection is what the page's
    // URL carries; for google they are "google" and "google-oauth2". The auth0 and accountCreation
    // rows share one identity connection and differ on the page only in the sign-up hint.
    void everyLoginAsksForItsConnection_data() {
        QTest::addColumn<LoginConnection>("connection");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("identityConnection"); // empty: none sent
        QTest::addColumn<bool>("signUp");
        QTest::newRow("apple") << LoginConnection::apple << "apple"
                               << "apple" << false;
        QTest::newRow("google") << LoginConnection::google << "google"
                                << "google-oauth2" << false;
        QTest::newRow("microsoft") << LoginConnection::microsoft << "microsoft"
                                   << "windowslive" << false;
        QTest::newRow("auth0") << LoginConnection::auth0 << "auth0"
                               << "Username-Password-Authentication" << false;
        QTest::newRow("accountCreation") << LoginConnection::accountCreation << "accountCreation"
                                         << "Username-Password-Authentication" << true;
        QTest::newRow("all") << LoginConnection::all << "all"
                             << "" << false;
    }

    // The user gives up on the page: cancelled, one debug line, only the attempt is tracked.
    void everyLoginAsksForItsConnection() {
        QFETCH(LoginConnection, connection);
        QFETCH(QString, raw);
        QFETCH(QString, identityConnection);
        QFETCH(bool, signUp);
        SessionFixture f(unreachableService());

        // No script is set, so the presenter's default task finishes at once without a login
        // having taken place, and the session has to read that as the user giving up.
        QCOMPARE(authErrorOf(f.session->login(connection)), AuthError::Kind::userCancelled);

        QCOMPARE(f.presenter->loginPages.size(), 1);
        const QUrl page = f.presenter->loginPages.first();
        const QUrlQuery query(page);
        // Decodes percent escapes, so the audience URL and the scope with its spaces can be
        // compared as plain text. A key that is not in the query gives an empty string.
        const auto value = [&query](const char *key) {
            return query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
        };
        QCOMPARE(page.path(), QStringLiteral("/authorize"));
        // A missing item and an empty one both read as an empty string, so presence is checked
        // apart from the value: the "all" row must send no connection item whatsoever.
        QCOMPARE(query.hasQueryItem(QStringLiteral("connection")), !identityConnection.isEmpty());
        QCOMPARE(value("connection"), identityConnection);
        QCOMPARE(query.hasQueryItem(QStringLiteral("screen_hint")), signUp);
        if (signUp)
            QCOMPARE(value("screen_hint"), QStringLiteral("signup"));
        QCOMPARE(value("prompt"), QStringLiteral("login"));
        QCOMPARE(value("ios_device_id"), deviceId);
        QCOMPARE(value("client_id"), QStringLiteral("TestClient"));
        QCOMPARE(value("audience"), QStringLiteral("https://api.example.test/v1"));
        // The scope is compared as one string, so the order of its parts counts as well as their
        // presence.
        QCOMPARE(value("scope"),
                 QStringLiteral("openid email profile offline_access model.request model.read "
                                "organization.read organization.write"));
        QCOMPARE(value("response_type"), QStringLiteral("code"));
        QCOMPARE(value("code_challenge_method"), QStringLiteral("S256"));
        // A SHA-256 digest has 32 bytes, and base64url without padding makes 43 characters of
        // them: 30 bytes give 40, and the last 2 give 3.
        QCOMPARE(value("code_challenge").size(), 43);
        // State and nonce differ from login to login, so only a minimum length can be checked
        // here; eachLoginUsesFreshSecrets covers the difference.
        QVERIFY(value("state").size() >= 32);
        QVERIFY(value("nonce").size() >= 32);
        // Host and path are checked one by one, which leaves the port out of the comparison.
        const QUrl redirect(value("redirect_uri"));
        QCOMPARE(redirect.host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(redirect.path(), QStringLiteral("/ios/com.tarvik.chat/callback"));

        QCOMPARE(f.trackedNames(), QStringList{QStringLiteral("iOS: Auth: Login Attempt")});
        // The event carries the raw name, so the microsoft row expects "microsoft" here although
        // its page asked for "windowslive".
        QCOMPARE(f.tracked->first().properties.value(QStringLiteral("connection")).toString(), raw);
        QCOMPARE(f.logLines(),
                 QStringList{"debug User cancelled out of the login flow (connection:" + raw + ")"});
    }

    void eachLoginUsesFreshSecrets() {
        // Both logins run on the same session, so a value kept there from the first attempt would
        // show up again in the second. The returned kinds are ignored; the calls only drive each
        // login to its end.
        SessionFixture f(unreachableService());
        authErrorOf(f.session->login(LoginConnection::all));
        authErrorOf(f.session->login(LoginConnection::all));
        const QUrlQuery first(f.presenter->loginPages[0]), second(f.presenter->loginPages[1]);
        // A key missing from both pages fails too, because two empty strings are equal.
        for (const char *key : {"state", "nonce", "code_challenge"})
            QVERIFY(first.queryItemValue(QLatin1String(key)) != second.queryItemValue(QLatin1String(key)));
    }

    // Stopping a login whose page is still open ends it as cancelled by the user, and the page is
    // told it is no longer needed; a stop before the start does the same without waiting.
    void aStoppedLoginEndsAsCancelled() {
        SessionFixture f(unreachableService());
        auto pageStopped = std::make_shared<bool>(false);
        // Nothing signals this Wakeup, so the wait can end only through the stop token, as a
        // CancelledError. The coroutine reaches pageStopped through the closure stored in onLogin,
        // so onLogin must not be replaced while the page is open.
        f.presenter->onLogin = [pageStopped](QUrl, std::stop_token stop) -> QCoro::Task<void> {
            try {
                co_await Platform::Wakeup::make()->wait(stop);
            } catch (const Platform::CancelledError &) {
                *pageStopped = true;
                // Passed on so that the page's task ends as cancelled and not like a page that
                // closed normally.
                throw;
            }
        };
        std::stop_source source;
        // A QCoro task starts running when it is called, so the login has already opened its page
        // when the call returns and the page can be counted without waiting.
        QCoro::Task<QString> login = f.session->login(LoginConnection::google, source.get_token());
        QCOMPARE(f.presenter->loginPages.size(), 1);
        source.request_stop();
        QCOMPARE(authErrorOf(std::move(login)), AuthError::Kind::userCancelled);
        // The page may hear of the stop only after the login has ended, hence the wait.
        QTRY_VERIFY_WITH_TIMEOUT(*pageStopped, TestSupport::eventWaitMs);
        QCOMPARE(f.logLines(), QStringList{"debug User cancelled out of the login flow (connection:google)"});

        std::stop_source stopped;
        // The script that keeps a page open is still set, so a login that ignored this early stop
        // would not end by itself.
        stopped.request_stop();
        QCOMPARE(authErrorOf(f.session->login(LoginConnection::all, stopped.get_token())),
                 AuthError::Kind::userCancelled);
    }

    void aLoginPageThatCannotBeShownIsAWebLoginFailure() {
        SessionFixture f(unreachableService());
        // Without co_await or co_return this lambda is an ordinary function, so it throws from the
        // call to presentLogin itself and not from an awaited task. The session has to turn that
        // into webAuthFailed.
        f.presenter->onLogin = [](QUrl, std::stop_token) -> QCoro::Task<void> {
            throw std::runtime_error("no browser");
        };
        QCOMPARE(authErrorOf(f.session->login(LoginConnection::google)), AuthError::Kind::webAuthFailed);
        // Unlike a cancelled login, a failed one adds a second event after the attempt and logs at
        // error level.
        QCOMPARE(f.trackedNames(), (QStringList{QStringLiteral("iOS: Auth: Login Attempt"),
                                                QStringLiteral("iOS: Auth: Login Failure")}));
        QCOMPARE(f.logLines(), QStringList{QStringLiteral("error Login failure (connection:google)")});
    }

    // Also after a reset: nothing stored publishes noToken every time.
    void withoutCredentialsTokenPublishesNoToken() {
        SessionFixture f(unreachableService());
        StateRecorder recorder(f.session->authStatePublisher());
        awaitTask(f.session->reset());
        QCOMPARE(authErrorOf(f.session->token()), AuthError::Kind::noValidCredentialsFound);
        // The three states are the empty start, one noToken from reset and one from token,
        // although the last one changes nothing.
        QTRY_COMPARE_WITH_TIMEOUT(recorder.states.size(), 3, TestSupport::eventWaitMs);
        QCOMPARE(recorder.states,
                 (QList<std::optional<AuthState>>{std::nullopt, AuthState::noToken(), AuthState::noToken()}));
        QCOMPARE(f.logLines(), (QStringList{QStringLiteral("debug Will clear contents of the keychain"),
                                            QStringLiteral("debug Done clearing contents of the keychain")}));
        // With nothing stored, refreshToken answers with an empty optional where token throws.
        QCOMPARE(awaitTask(f.session->refreshToken()), std::nullopt);
    }

    void aRefreshTokenTheKeychainRefusesIsNotSaved() {
        SessionFixture f(unreachableService());
        // The refusal hits the write that setRefreshToken makes. It must surface as
        // couldNotSaveCredentials, with no record left in the keychain.
        f.keychain->failNext(Platform::InMemorySecureStore::Operation::write,
                             Platform::InMemorySecureStore::Code::accessDenied);
        QCOMPARE(authErrorOf(f.session->setRefreshToken(QStringLiteral("refresh"))),
                 AuthError::Kind::couldNotSaveCredentials);
        QVERIFY(!f.storedRecord());
    }

    // A failed renewal that is not a refusal (here: no network) keeps the session and its credentials.
    void aRenewalWithoutNetworkKeepsTheCredentials() {
        SessionFixture f(unreachableService());
        // Only a refresh token is saved, so token has no access token to hand out and must try a
        // renewal, which fails on the unreachable service.
        awaitTask(f.session->setRefreshToken(QStringLiteral("refresh")));
        const auto stored = f.storedRecord();
        QVERIFY_THROWS_EXCEPTION(Platform::IdentityError, awaitTask(f.session->token()));
        // Compares the stored bytes, so a record that was rewritten with other contents would fail
        // as well as one that was removed.
        QCOMPARE(f.storedRecord(), stored);
    }

    void logoutWhileOfflineStillSignsOut() {
        SessionFixture f(unreachableService());
        StateRecorder recorder(f.session->authStatePublisher());
        awaitTask(f.session->setRefreshToken(QStringLiteral("refresh")));
        // Now both remote steps of the logout fail: the service cannot be reached to revoke the
        // credentials, and the logout page throws. Neither may hold up the local part, so the
        // record still goes, noToken is published and the logout is tracked, while the failures
        // leave one log line each.
        f.presenter->logoutFails = true;

        awaitTask(f.session->logout());

        QVERIFY(!f.storedRecord());
        // Only the empty start and the noToken from logout are expected; saving the refresh token
        // publishes no state of its own.
        QTRY_COMPARE_WITH_TIMEOUT(recorder.states.size(), 2, TestSupport::eventWaitMs);
        QCOMPARE(recorder.states.last(), std::optional(AuthState::noToken()));
        QCOMPARE(f.trackedNames(), QStringList{QStringLiteral("iOS: Auth: Logout")});
        QCOMPARE(f.logLines(), (QStringList{QStringLiteral("error Failed to revoke credentials on logout"),
                                            QStringLiteral("error Failed to clear session on logout")}));
    }
};

// The class with Q_OBJECT is defined in a source file, so the moc output has to be included after
// it, at the end of the file.
VANTREL_TEST_CLASS(AuthSessionTest)
#include "AuthSessionTest.moc"
