// The lifecycle state machine: every row of its transition table, the precedence of the blocking
// states, the remote flags reloaded only for a new login, the first launch's clearing, and the
// authentication tracking that neither overwrites a blocking state nor gives up stored credentials
// for a passing failure. The clock is the test's own, so whatever can happen before the test moves
// it has happened once every posted turn has run: that, not a pause, shows that nothing more comes.
#include "Platform/Http/TransportError.h"
#include "Platform/Identity/IdentityError.h"
#include "ShellFixture.h"
#include "Support/Await.h"
#include "Support/TestMain.h"

using namespace ShellTestSupport;
using namespace std::chrono_literals;
using Auth::AuthState;
using Kind = Vantrel::AppState::State::Kind;
using Platform::IdentityError;
using Vantrel::AppState;
using Vantrel::NetworkState;
using Vantrel::UnsupportedCountryState;

namespace {

// Every state the app state writes, in order.
struct Written {
    // The callback writes `kinds` and `last`, and the first value it receives is the state at the
    // moment of subscribing, so a recorder built before `start()` has `Kind::ready` as its first
    // entry.
    explicit Written(const AppState &appState)
        : subscription(appState.statePublisher().subscribe(&context, [this](const AppState::State &state) {
            kinds.append(state.kind);
            last = state;
        })) {}
    QObject context;
    QList<Kind> kinds;
    AppState::State last;
    // Declared last on purpose: members are initialised in declaration order, so the lists exist
    // before the callback can fill them, and the subscription is destroyed before what it writes
    // to.
    Platform::Subscription subscription;
};

// The base fixture is built first, then `written`, and only then does the constructor body call
// `start()`. The recorder therefore misses none of the states that starting produces. Tests that
// need answers in place before the start use `ShellFixture` directly.
struct Running : ShellFixture {
    // Started with the session's state unknown.
    Written written{*appState};
    Running() { appState->start(); }
    Kind kind() const { return appState->state().kind; }
};

} // namespace

class AppStateTest : public QObject {
    Q_OBJECT

private slots:
    void startEntersHealthCheckAndStartsObserversOnce() {
        Running f;
        QCOMPARE(f.kind(), Kind::healthCheck);
        // No event loop turn has run since the constructor, so these three observers start inside
        // `start()` itself. "login" joins them only once the authentication tracking has run.
        QCOMPARE(f.started, (QStringList{"sunset", "failwhale", "network"}));
        // Nothing known yet: the tracking asks the session, which has no credentials.
        QTRY_COMPARE_WITH_TIMEOUT(f.kind(), Kind::loggedOut, TestSupport::eventWaitMs);
        QCOMPARE(f.started, (QStringList{"sunset", "failwhale", "network", "login"}));
        QVERIFY(f.logger->lines().isEmpty());
        // A second start adds no observer and does not throw the state back to the health check.
        f.appState->start();
        QCOMPARE(f.started.size(), 4);
        QCOMPARE(f.kind(), Kind::loggedOut);
    }

    // An empty optional means that the observer has no answer yet. Each row gives up to three
    // answers at once and names the one state that must win: full outage, then hard deprecation,
    // then unsupported country, then the session's own state.
    void healthPrecedence_data() {
        QTest::addColumn<std::optional<API::ServerStatus>>("outage");
        QTest::addColumn<std::optional<API::SunsetStatus>>("sunset");
        QTest::addColumn<std::optional<UnsupportedCountryState>>("country");
        QTest::addColumn<Kind>("expected");
        using S = API::ServerStatus;
        using V = API::SunsetStatus;
        using C = UnsupportedCountryState;
        // The empty values need their full types because `operator<<` takes the column type from
        // its argument. A bare `std::nullopt` would not match the declared column, and neither
        // would an enum value without its `std::optional` wrapper.
        const std::optional<S> noOutage;
        const std::optional<V> noSunset;
        const std::optional<C> noCountry;
        QTest::newRow("full outage") << std::optional(S::fullOutage) << noSunset << noCountry
                                     << Kind::failwhale;
        QTest::newRow("full outage over hard sunset")
            << std::optional(S::fullOutage) << std::optional(V::hardDeprecation)
            << std::optional(C::unsupported) << Kind::failwhale;
        // The outage is only partial here, so it does not block and the next in precedence, the
        // hard deprecation, decides.
        QTest::newRow("hard sunset over country")
            << std::optional(S::partialOutage) << std::optional(V::hardDeprecation)
            << std::optional(C::unsupported) << Kind::sunset;
        QTest::newRow("partial outage with unsupported country")
            << std::optional(S::partialOutage) << noSunset << std::optional(C::unsupported)
            << Kind::unsupportedCountry;
        // A soft deprecation does not block: the token for user-1 takes the state to `loggedIn` as
        // if nothing had been answered.
        QTest::newRow("soft sunset alone")
            << noOutage << std::optional(V::softDeprecation) << noCountry << Kind::loggedIn;
        QTest::newRow("supported country") << std::optional(S::normal) << std::optional(V::supported)
                                           << std::optional(C::supported) << Kind::loggedIn;
    }
    void healthPrecedence() {
        QFETCH(std::optional<API::ServerStatus>, outage);
        QFETCH(std::optional<API::SunsetStatus>, sunset);
        QFETCH(std::optional<UnsupportedCountryState>, country);
        QFETCH(Kind, expected);
        ShellFixture f;
        // The session is signed in for every row, so a row that ends in a blocking state shows
        // that the token was held back, while the others end in `loggedIn`.
        f.session->state.set(AuthState::token(tokenFor("user-1")));
        if (outage)
            f.failwhale.set(ShellFixture::outage(*outage, QStringLiteral("Down for a while")));
        if (sunset)
            f.sunset.set(ShellFixture::support(*sunset));
        f.country.set(country);
        f.appState->start();
        QTRY_COMPARE_WITH_TIMEOUT(f.appState->state().kind, expected, TestSupport::eventWaitMs);
        // A blocking state holds: the session's token does not move it.
        TestSupport::drainEvents();
        QCOMPARE(f.appState->state().kind, expected);
        if (expected == Kind::failwhale)
            QCOMPARE(f.appState->state().message, QStringLiteral("Down for a while"));
    }

    void blockingStateCarriesTheAnswer() {
        Running f;
        API::SunsetResponse sunset = ShellFixture::support(API::SunsetStatus::hardDeprecation);
        sunset.message = QStringLiteral("Please update");
        sunset.buttonTitle = QStringLiteral("Update");
        f.sunset.set(sunset);
        QTRY_COMPARE_WITH_TIMEOUT(f.kind(), Kind::sunset, TestSupport::eventWaitMs);
        // The whole state is compared, so the message and button title must both come from the
        // response and the last field must stay empty.
        QCOMPARE(f.appState->state(), (AppState::State{Kind::sunset, QStringLiteral("Please update"),
                                                       QStringLiteral("Update"), std::nullopt}));
    }

    void liftedBlockResumesTracking() {
        Running f;
        // Waiting for `loggedOut` first makes sure that the first tracking has run and has asked
        // for the login observer once. The count of 2 at the end depends on it.
        QTRY_COMPARE_WITH_TIMEOUT(f.kind(), Kind::loggedOut, TestSupport::eventWaitMs);
        f.failwhale.set(ShellFixture::outage(API::ServerStatus::fullOutage));
        QTRY_COMPARE_WITH_TIMEOUT(f.kind(), Kind::failwhale, TestSupport::eventWaitMs);
        // The session signs in while blocked: not followed.
        f.session->state.set(AuthState::token(tokenFor("user-1")));
        TestSupport::drainEvents();
        QCOMPARE(f.kind(), Kind::failwhale);
        // Lifted: a new tracking starts with the session's current state, from a blocking state
        // straight to loggedIn, and the login observer is asked again (it acts once by itself).
        f.failwhale.set(std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(f.kind(), Kind::loggedIn, TestSupport::eventWaitMs);
        // Going from `loggedOut` to a user's token would cost one flag reload, as the transition
        // table below shows. Zero here proves that the blocking state, not the earlier
        // `loggedOut`, was taken as the starting point.
        QCOMPARE(f.flagReloads, 0);
        QCOMPARE(f.started.count("login"), 2);
    }

    // Each row gives the starting state, the session state that arrives, the exact states written
    // in response and the number of flag reloads. An empty `written` list means that the arrival
    // must change nothing.
    void authTransitions_data() {
        QTest::addColumn<Kind>("from");
        QTest::addColumn<std::optional<QString>>("token"); // nothing: noToken
        QTest::addColumn<QList<Kind>>("written");
        QTest::addColumn<int>("reloads");
        const auto user = std::optional<QString>(tokenFor("user-1"));
        const auto noUser = std::optional<QString>(tokenFor(std::nullopt));
        // A token that cannot be decoded counts as one without a user: from the health check it
        // leads to onboarding, and it does not move a state that is already `loggedIn`.
        const auto garbage = std::optional<QString>("not.a.token");
        const std::optional<QString> noToken;
        QTest::newRow("healthCheck, noToken") << Kind::healthCheck << noToken << QList{Kind::loggedOut} << 0;
        QTest::newRow("loggedIn, noToken") << Kind::loggedIn << noToken << QList{Kind::loggedOut} << 0;
        // A user found during the health check is a stored login, not a new one, so the state goes
        // straight to `loggedIn` without reloading flags.
        QTest::newRow("healthCheck, token with user")
            << Kind::healthCheck << user << QList{Kind::loggedIn} << 0;
        QTest::newRow("healthCheck, token without user")
            << Kind::healthCheck << noUser << QList{Kind::onboarding} << 0;
        QTest::newRow("healthCheck, undecodable token")
            << Kind::healthCheck << garbage << QList{Kind::onboarding} << 0;
        QTest::newRow("loggedOut, token without user")
            << Kind::loggedOut << noUser << QList{Kind::onboarding} << 0;
        // A new login passes through the health check again while the flags reload. The expected
        // writes are therefore `healthCheck`, then `loggedIn`, with one reload.
        QTest::newRow("loggedOut, token with user")
            << Kind::loggedOut << user << QList{Kind::healthCheck, Kind::loggedIn} << 1;
        QTest::newRow("onboarding, token with user")
            << Kind::onboarding << user << QList{Kind::healthCheck, Kind::loggedIn} << 1;
        // Once logged in, only the loss of the token leads out. A token that yields no user must
        // not send the user back to onboarding.
        QTest::newRow("loggedIn, undecodable token") << Kind::loggedIn << garbage << QList<Kind>{} << 0;
        QTest::newRow("loggedIn, token without user") << Kind::loggedIn << noUser << QList<Kind>{} << 0;
    }
    void authTransitions() {
        QFETCH(Kind, from);
        QFETCH(std::optional<QString>, token);
        QFETCH(QList<Kind>, written);
        QFETCH(int, reloads);
        const auto state = [](const std::optional<QString> &t) {
            return t ? AuthState::token(*t) : AuthState::noToken();
        };
        ShellFixture f;
        Written w(*f.appState);
        if (from == Kind::healthCheck) {
            // A start with the session's state already known: its first value meets the health check.
            f.session->state.set(state(token));
            f.appState->start();
            // The subscription's first value is the state before start().
            written = QList{Kind::ready, Kind::healthCheck} + written;
        } else {
            // Into the starting state through the session itself.
            const QHash<Kind, std::optional<QString>> into{{Kind::loggedOut, std::nullopt},
                                                           {Kind::onboarding, tokenFor(std::nullopt)},
                                                           {Kind::loggedIn, tokenFor("user-0")}};
            // `loggedOut` maps to an empty optional, which the lambda above turns into `noToken`;
            // the other two starting states are reached with a token.
            f.session->state.set(state(into.value(from)));
            f.appState->start();
            QTRY_COMPARE_WITH_TIMEOUT(f.appState->state().kind, from, TestSupport::eventWaitMs);
            // Posted turns from the set-up must finish before the recorder and the counter are
            // cleared, or a late write would be counted as part of the transition under test.
            TestSupport::drainEvents();
            w.kinds.clear();
            f.flagReloads = 0;
            f.session->state.set(state(token));
        }
        // The states it writes, and nothing after them once every posted turn has run. (Counted, not
        // compared: Qt 6.4 compares two empty lists with a null pointer, which the sanitizers refuse.)
        QTRY_VERIFY_WITH_TIMEOUT(w.kinds.size() >= written.size(), TestSupport::eventWaitMs);
        // For a row with an empty list the wait above succeeds at once, so this drain is what
        // gives an unwanted write the chance to show up.
        TestSupport::drainEvents();
        QCOMPARE(w.kinds, written);
        QCOMPARE(f.flagReloads, reloads);
    }

    void newLoginWaitsForTheFlagReload() {
        Running f;
        f.session->state.set(AuthState::noToken());
        QTRY_COMPARE_WITH_TIMEOUT(f.kind(), Kind::loggedOut, TestSupport::eventWaitMs);
        // Set before the token arrives, so that the reload it triggers is held until `wake()`. The
        // state must stay in the health check for all that time.
        f.holdReload = Platform::Wakeup::make();
        f.session->state.set(AuthState::token(tokenFor("user-1")));
        QTRY_COMPARE_WITH_TIMEOUT(f.kind(), Kind::healthCheck, TestSupport::eventWaitMs);
        TestSupport::drainEvents();
        QCOMPARE(f.kind(), Kind::healthCheck);
        f.holdReload->wake();
        QTRY_COMPARE_WITH_TIMEOUT(f.kind(), Kind::loggedIn, TestSupport::eventWaitMs);
    }

    void outageDuringFlagReloadWins() {
        Running f;
        f.session->state.set(AuthState::noToken());
        QTRY_COMPARE_WITH_TIMEOUT(f.kind(), Kind::loggedOut, TestSupport::eventWaitMs);
        f.holdReload = Platform::Wakeup::make();
        f.session->state.set(AuthState::token(tokenFor("user-1")));
        // Waiting for the counter rather than the state makes sure that the reload is under way
        // when the outage arrives.
        QTRY_COMPARE_WITH_TIMEOUT(f.flagReloads, 1, TestSupport::eventWaitMs);
        f.failwhale.set(ShellFixture::outage(API::ServerStatus::fullOutage));
        QTRY_COMPARE_WITH_TIMEOUT(f.kind(), Kind::failwhale, TestSupport::eventWaitMs);
        // The held reload now completes behind the blocking state. Its continuation must not go on
        // to write `loggedIn`.
        f.holdReload->wake();
        TestSupport::drainEvents();
        QCOMPARE(f.kind(), Kind::failwhale);
    }

    void firstLaunchClearsCredentialsOnce() {
        ShellFixture f;
        QVERIFY(f.settings->firstLaunch());
        // A user's token is present before the first launch, so ending in `loggedOut` can only
        // come from the clearing. The second half uses the same token without a first launch and
        // ends in `loggedIn`.
        f.session->state.set(AuthState::token(tokenFor("user-1")));
        f.appState->beginLifecycle();
        QTRY_COMPARE_WITH_TIMEOUT(f.appState->state().kind, Kind::loggedOut, TestSupport::eventWaitMs);
        QCOMPARE(f.session->resets, 1);
        QVERIFY(!f.settings->firstLaunch());
        QCOMPARE(f.logger->lines(), QStringList{"debug: Clearing the Keychain on the first launch."});

        // The next launch, with the stamp stored: nothing is cleared.
        ShellFixture next;
        next.settings->setFirstLaunch(false);
        next.session->state.set(AuthState::token(tokenFor("user-1")));
        next.appState->beginLifecycle();
        QTRY_COMPARE_WITH_TIMEOUT(next.appState->state().kind, Kind::loggedIn, TestSupport::eventWaitMs);
        QCOMPARE(next.session->resets, 0);
    }

    // A recovery that fails after a blocking state has won writes nothing and resets nothing.
    void lateRecoveryFailureLeavesTheBlockingState() {
        Running f;
        HeldAnswer held;
        // The answer can still be queued after `start()`, because the session is asked for a token
        // only in a later event loop turn. The other recovery tests rely on the same order.
        f.session->tokenAnswers.push_back(held.answer());
        QTRY_COMPARE_WITH_TIMEOUT(f.session->tokenCalls, 1, TestSupport::eventWaitMs);
        f.failwhale.set(ShellFixture::outage(API::ServerStatus::fullOutage));
        QTRY_COMPARE_WITH_TIMEOUT(f.kind(), Kind::failwhale, TestSupport::eventWaitMs);
        // This kind of error normally resets the session, as the "keychain" row below shows, so
        // zero resets here means that the late failure was ignored.
        held.fail(Auth::AuthError(Auth::AuthError::Kind::couldNotSaveCredentials));
        TestSupport::drainEvents();
        QCOMPARE(f.kind(), Kind::failwhale);
        QCOMPARE(f.session->resets, 0);
    }

    // `answer` makes the task that the session returns for its token call. `passing` tells whether
    // the failure may go away by itself, in which case the credentials are kept and the call is
    // repeated.
    void recoveryFailures_data() {
        QTest::addColumn<std::function<QCoro::Task<QString>()>>("answer");
        QTest::addColumn<bool>("passing");
        using K = IdentityError::Kind;
        QTest::newRow("no network") << failing(IdentityError(K::transport)) << true;
        QTest::newRow("server 503") << failing(IdentityError(K::server, "temporarily_unavailable", 503))
                                    << true;
        QTest::newRow("transport") << failing(Platform::Http::TransportError(
                                          Platform::Http::TransportError::Kind::timedOut))
                                   << true;
        // The error kind is the same as in the 503 row; the status alone makes this failure final.
        QTest::newRow("server 400") << failing(IdentityError(K::server, "invalid_request", 400)) << false;
        QTest::newRow("invalid id token") << failing(IdentityError(K::invalidIdToken)) << false;
        QTest::newRow("keychain") << failing(Auth::AuthError(Auth::AuthError::Kind::couldNotSaveCredentials))
                                  << false;
    }
    void recoveryFailures() {
        QFETCH(std::function<QCoro::Task<QString>()>, answer);
        QFETCH(bool, passing);
        Running f;
        f.session->tokenAnswers.push_back(answer);
        QTRY_COMPARE_WITH_TIMEOUT(f.logger->lines(), QStringList{"error: Auth recovery failed"},
                                  TestSupport::eventWaitMs);
        TestSupport::drainEvents();
        if (!passing) {
            // The session and its credentials are reset: logged out.
            QCOMPARE(f.session->resets, 1);
            QCOMPARE(f.kind(), Kind::loggedOut);
            return;
        }
        // The credentials stay and the health check stays until a retry settles the session.
        QCOMPARE(f.session->resets, 0);
        QCOMPARE(f.kind(), Kind::healthCheck);
        // The drain has run every posted turn, yet there is still a single call: the retry waits
        // for the clock, which has not moved.
        QCOMPARE(f.session->tokenCalls, 1);
        // The successful answer is queued before the clock moves, so the retry due after 5 s finds
        // it.
        f.session->tokenAnswers.push_back([session = f.session] { return signIn(session); });
        f.clock->advance(5s);
        QTRY_COMPARE_WITH_TIMEOUT(f.kind(), Kind::loggedIn, TestSupport::eventWaitMs);
        QCOMPARE(f.session->tokenCalls, 2);
    }

    void recoveryBacksOffAndRetriesOnReconnection() {
        Running f;
        const auto offline = failing(IdentityError(IdentityError::Kind::transport));
        // Starting from `unavailable` makes the later `available` a real change, which is what
        // triggers the early retry.
        f.network.set(NetworkState::unavailable);
        f.session->tokenAnswers = {offline, offline, offline};
        QTRY_COMPARE_WITH_TIMEOUT(f.session->tokenCalls, 1, TestSupport::eventWaitMs);
        // 5 s, then 10 s.
        QTRY_COMPARE_WITH_TIMEOUT(f.clock->pendingSleepers(), 1, TestSupport::eventWaitMs);
        f.clock->advance(5s);
        QTRY_COMPARE_WITH_TIMEOUT(f.session->tokenCalls, 2, TestSupport::eventWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(f.clock->pendingSleepers(), 1, TestSupport::eventWaitMs);
        // One second short of the second delay: 9 s of 10 s have passed, so the count must still
        // be 2. The next second completes the delay and brings the third call.
        f.clock->advance(9s);
        TestSupport::drainEvents();
        QCOMPARE(f.session->tokenCalls, 2);
        f.clock->advance(1s);
        QTRY_COMPARE_WITH_TIMEOUT(f.session->tokenCalls, 3, TestSupport::eventWaitMs);
        // The network comes back: at once, without waiting for the 20 s.
        f.session->tokenAnswers.push_back([session = f.session] { return signIn(session); });
        QTRY_COMPARE_WITH_TIMEOUT(f.clock->pendingSleepers(), 1, TestSupport::eventWaitMs);
        f.network.set(NetworkState::available);
        QTRY_COMPARE_WITH_TIMEOUT(f.kind(), Kind::loggedIn, TestSupport::eventWaitMs);
        // Three offline answers and one success make four calls. The clock has not moved since the
        // third, so only the reconnection can have caused the last.
        QCOMPARE(f.session->tokenCalls, 4);
        QCOMPARE(f.session->resets, 0);
        QCOMPARE(f.logger->lines().count("error: Auth recovery failed"), 3);
    }

    void newSessionStateEndsTheRecovery() {
        Running f;
        f.session->tokenAnswers.push_back(failing(IdentityError(IdentityError::Kind::transport)));
        QTRY_COMPARE_WITH_TIMEOUT(f.clock->pendingSleepers(), 1, TestSupport::eventWaitMs);
        f.session->state.set(AuthState::token(tokenFor("user-1")));
        QTRY_COMPARE_WITH_TIMEOUT(f.kind(), Kind::loggedIn, TestSupport::eventWaitMs);
        // Far more than the 5 s of the pending delay. Had the sleeping recovery survived the
        // sign-in, it would have asked for a token a second time.
        f.clock->advance(60s);
        TestSupport::drainEvents();
        QCOMPARE(f.session->tokenCalls, 1);
    }

private:
    // The session is taken by value because a coroutine copies its parameters into its frame: the
    // shared pointer keeps the session alive even if the calling lambda is gone. The state is set
    // before the token is returned, so the session is already signed in when the caller resumes.
    static QCoro::Task<QString> signIn(std::shared_ptr<ScriptedSession> session) {
        const QString token = tokenFor("user-1");
        session->state.set(AuthState::token(token));
        co_return token;
    }
};

VANTREL_TEST_CLASS(AppStateTest)
#include "AppStateTest.moc"
