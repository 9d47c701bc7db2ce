// The root view model over a scripted app state: the state mirrored without repeats, the colour
// scheme the user chose, the view models kept per screen (the login one for each entry into the
// logged-out state), the logout reaction, onboarding links, the outage retry, and the scene's
// migration step.
#include "Vantrel/RootViewModel.h"
#include "Platform/Async/Spawn.h"
#include "ShellFixture.h"
#include "Support/Await.h"
#include "Support/FakeUserProvider.h"
#include "Support/TestMain.h"
#include "Support/TestWorld.h"
#include "Tarvik/DomainServices.h"
#include "Vantrel/AppScene.h"
#include "Vantrel/Registrations.h"
#include "Vantrel/UI/Main/PageHostViewModel.h"

#include <QSignalSpy>

using namespace ShellTestSupport;
using Auth::AuthState;
using Kind = Vantrel::AppState::State::Kind;
using Vantrel::RootViewModel;

namespace {

// Who a refresh of the user finds signed in.
Tarvik::User signedInUser() {
    Tarvik::User user;
    user.email = QStringLiteral("ada@example.com");
    return user;
}

// A migration that succeeds as the test says.
class ScriptedMigration final : public Migrationsverket::Migration {
public:
    // Keeps a reference to the flag, not its value, so a test can still choose the outcome after
    // the runner has been built. The flag has to outlive the migration.
    explicit ScriptedMigration(const bool &succeeds)
        : succeeds_(succeeds) {}
    qint64 id() const override { return 1; }
    // The flag is read here, when the migration runs.
    QCoro::Task<bool> executeMigration() override { co_return succeeds_; }

private:
    const bool &succeeds_;
};

// Members are built in the order of their declaration, and building the root view model calls
// resolveRoot, which uses the user provider, the migration flag and the container. The root
// therefore stays last; moved up, it would be resolved over members not yet built. Destruction
// runs the other way, so the root goes before the services it uses.
struct RootFixture : ShellFixture {
    std::shared_ptr<TestSupport::FakeUserProvider> users =
        std::make_shared<TestSupport::FakeUserProvider>(signedInUser());
    bool migrationsSucceed = true;
    // The app's services over stand-ins, with the shell's fakes, the user provider of every login,
    // and no conversation list or models for the page hosts, whose main screen is never asked for.
    TestSupport::TestWorld world;
    // A reference into the test world, so it has to follow it.
    Platform::Container &services = world.container;
    RootViewModel root{resolveRoot()};

    // The body runs after all members are built, the root included, yet before a test can call
    // onAppear. The setting is thus in place when the app state starts.
    RootFixture() { settings->setFirstLaunch(false); }

    // Called while the fixture is still being built. The shell's fakes go in first, then the
    // overrides of this fixture, and the dependencies are resolved last so that they pick up both.
    RootViewModel::Dependencies resolveRoot() {
        overrideIn(services);
        services.override(Tarvik::userProviderKey, users);
        services.override(Tarvik::conversationRepositoryKey, {});
        services.override(Tarvik::modelsProviderKey, {});
        // The runner gets a single migration tied to the fixture's flag, which a test may flip
        // until the migrations run.
        services.override(Vantrel::migrationRunnerKey,
                          std::make_shared<Migrationsverket::MigrationRunner>(
                              settings, std::vector<std::shared_ptr<Migrationsverket::Migration>>{
                                            std::make_shared<ScriptedMigration>(migrationsSucceed)}));
        return RootViewModel::Dependencies::resolve(services);
    }

    // Appears and waits for the state the session's current value leads to.
    void appear(Kind expected) {
        // Starts the app state. A test that wants another state than the logged-out one sets the
        // session's token before this call, as the logout test does.
        root.onAppear();
        QTRY_COMPARE_WITH_TIMEOUT(root.state().kind, expected, TestSupport::eventWaitMs);
    }
};

} // namespace

// Each test builds its own fixture and steers it from below, through the session's auth state, the
// settings or the outage value, then reads what the root view model shows. Changes arrive through
// the event loop: expected ones are awaited, and where nothing should happen the events are
// drained before the check.
class RootViewModelTest : public QObject {
    Q_OBJECT

private slots:
    void followsTheAppStateWithoutRepeats() {
        RootFixture f;
        QCOMPARE(f.root.screen(), RootViewModel::Launch);
        // The spy is set up before the first appearance, and the baseline count is taken only once
        // loggedOut has been reached.
        QSignalSpy changes(&f.root, &RootViewModel::stateChanged);
        f.appear(Kind::loggedOut);
        // A second noToken writes loggedOut again; the view model changes once.
        const int seen = changes.size();
        f.session->state.set(AuthState::noToken());
        f.session->state.set(AuthState::noToken());
        // Without draining, the count would be compared before a repeat had a chance to arrive,
        // and the check would pass for nothing.
        TestSupport::drainEvents();
        QCOMPARE(changes.size(), seen);
        QCOMPARE(f.root.stateName(), QStringLiteral("loggedOut"));
    }

    void differentOutageMessagesAreNotRepeats() {
        RootFixture f;
        f.appear(Kind::loggedOut);
        f.failwhale.set(ShellFixture::outage(API::ServerStatus::fullOutage, QStringLiteral("First")));
        QTRY_COMPARE_WITH_TIMEOUT(f.root.message(), QStringLiteral("First"), TestSupport::eventWaitMs);
        // The kind of state stays the same and only the text differs, so the comparison that drops
        // repeats has to take the message into account.
        f.failwhale.set(ShellFixture::outage(API::ServerStatus::fullOutage, QStringLiteral("Second")));
        QTRY_COMPARE_WITH_TIMEOUT(f.root.message(), QStringLiteral("Second"), TestSupport::eventWaitMs);
        QCOMPARE(f.root.screen(), RootViewModel::Failwhale);
        QCOMPARE(f.root.buttonUrl(), QUrl());
        f.root.retryFailwhale();
        // Checked with no wait: the retry asks for the check within the call.
        QCOMPARE(f.failwhaleChecks, 1);
    }

    void colourSchemeFollowsTheSetting() {
        RootFixture f;
        QCOMPARE(f.root.preferredColorScheme(), RootViewModel::None);
        QSignalSpy changes(&f.root, &RootViewModel::preferredColorSchemeChanged);
        f.settings->setPreferredColorScheme(Settings::ColorSchemeSetting::dark);
        QTRY_COMPARE_WITH_TIMEOUT(f.root.preferredColorScheme(), RootViewModel::Dark,
                                  TestSupport::eventWaitMs);
        f.settings->setPreferredColorScheme(Settings::ColorSchemeSetting::light);
        QTRY_COMPARE_WITH_TIMEOUT(f.root.preferredColorScheme(), RootViewModel::Light,
                                  TestSupport::eventWaitMs);
        f.settings->setPreferredColorScheme(Settings::ColorSchemeSetting::system);
        QTRY_COMPARE_WITH_TIMEOUT(f.root.preferredColorScheme(), RootViewModel::None,
                                  TestSupport::eventWaitMs);
        // The walk is None, Dark, Light, None, which makes three changes. Each value is awaited
        // before the next is set, so that no two of them merge into one.
        QCOMPARE(changes.size(), 3);
    }

    // The login screen keeps its view model, and with it a failure alert, while the logged-out
    // state lasts; a new entry gets a new one.
    void loginViewModelLastsForOneLoggedOutEntry() {
        RootFixture f;
        f.appear(Kind::loggedOut);
        // A QPointer turns null when its object is deleted, which the last check of this test uses
        // to see the old view model go.
        const QPointer<Vantrel::LoginViewModel> login = f.root.loginViewModel();
        QVERIFY(login);
        f.session->loginFails = true;
        login->login(Vantrel::LoginViewModel::All);
        QTRY_VERIFY_WITH_TIMEOUT(!login->isLoggingIn(), TestSupport::eventWaitMs);
        QVERIFY(login->showError());
        f.session->tokenAnswers.clear();
        // Two events that must not rebuild the login screen: a repeated noToken and a change of
        // the colour scheme. The scheme's arrival is awaited, then the rest is drained, before the
        // view model is compared.
        f.session->state.set(AuthState::noToken());
        f.settings->setPreferredColorScheme(Settings::ColorSchemeSetting::dark);
        QTRY_COMPARE_WITH_TIMEOUT(f.root.preferredColorScheme(), RootViewModel::Dark,
                                  TestSupport::eventWaitMs);
        TestSupport::drainEvents();
        QCOMPARE(f.root.loginViewModel(), login.data());
        QVERIFY(login->showError());

        // A token with a user id leads to the logged-in screen; one without, as in the onboarding
        // test, leads to onboarding.
        f.session->state.set(AuthState::token(tokenFor("user-1")));
        QTRY_COMPARE_WITH_TIMEOUT(f.root.screen(), RootViewModel::LoggedIn, TestSupport::eventWaitMs);
        QCOMPARE(f.root.loginViewModel(), nullptr);
        f.session->state.set(AuthState::noToken());
        QTRY_COMPARE_WITH_TIMEOUT(f.root.screen(), RootViewModel::LoggedOut, TestSupport::eventWaitMs);
        QVERIFY(f.root.loginViewModel());
        QVERIFY(f.root.loginViewModel() != login.data());
        // The root lets go of the old view model at once, but its deletion may come later, so it
        // is awaited.
        QTRY_VERIFY_WITH_TIMEOUT(!login, TestSupport::eventWaitMs);
    }

    void logoutDropsTheLoggedInScreenAndRefreshesTheUser() {
        RootFixture f;
        f.session->state.set(AuthState::token(tokenFor("user-1")));
        f.appear(Kind::loggedIn);
        const QPointer<Vantrel::PageHostViewModel> host = f.root.pageHostViewModel();
        QVERIFY(host);
        // Taken as a baseline because signing in may have refreshed the user already; the logout
        // has to add exactly one.
        const int refreshes = f.users->refreshes;
        // The logout is started and not awaited here; the waits below observe its effects.
        Platform::spawn(f.auth->logout());
        QTRY_COMPARE_WITH_TIMEOUT(f.root.screen(), RootViewModel::LoggedOut, TestSupport::eventWaitMs);
        QCOMPARE(f.session->logouts, 1);
        QCOMPARE(f.root.pageHostViewModel(), nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!host, TestSupport::eventWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(f.users->refreshes, refreshes + 1, TestSupport::eventWaitMs);
        // The same user signs in again, and still a new host is made: the host belongs to one stay
        // in the logged-in state, not to a user id.
        f.session->state.set(AuthState::token(tokenFor("user-1")));
        QTRY_COMPARE_WITH_TIMEOUT(f.root.screen(), RootViewModel::LoggedIn, TestSupport::eventWaitMs);
        QVERIFY(f.root.pageHostViewModel());
        QVERIFY(f.root.pageHostViewModel() != host.data());
    }

    void onboardingLinksNeedTheOnboardingScreen() {
        RootFixture f;
        f.appear(Kind::loggedOut);
        // While logged out the link is dropped, so the count of renewals stays at 0 after the
        // events are drained.
        f.root.handleOnboardingURLEvent(Vantrel::OnboardURLEvent::authExtCallback);
        TestSupport::drainEvents();
        QCOMPARE(f.session->renewals, 0);
        f.session->state.set(AuthState::token(tokenFor(std::nullopt)));
        QTRY_COMPARE_WITH_TIMEOUT(f.root.screen(), RootViewModel::Onboarding, TestSupport::eventWaitMs);
        const QPointer<Vantrel::OnboardingViewModel> onboarding = f.root.onboardingViewModel();
        // Both kinds of link renew the session, one renewal each, hence the 2 below.
        f.root.handleOnboardingURLEvent(Vantrel::OnboardURLEvent::authExtCallback);
        f.root.handleOnboardingURLEvent(Vantrel::OnboardURLEvent::emailVerify);
        QTRY_COMPARE_WITH_TIMEOUT(f.session->renewals, 2, TestSupport::eventWaitMs);
        // A repeated onboarding state keeps the screen's view model.
        f.session->state.set(AuthState::token(tokenFor(std::nullopt)));
        TestSupport::drainEvents();
        QCOMPARE(f.root.onboardingViewModel(), onboarding.data());
        // The third kind of link ends the session: one logout, and the onboarding view model goes
        // with its screen.
        f.root.handleOnboardingURLEvent(Vantrel::OnboardURLEvent::authSignOut);
        QTRY_COMPARE_WITH_TIMEOUT(f.root.screen(), RootViewModel::LoggedOut, TestSupport::eventWaitMs);
        QCOMPARE(f.session->logouts, 1);
        QCOMPARE(f.root.onboardingViewModel(), nullptr);
    }

    void migrationsShowTheRootViewOnce_data() {
        QTest::addColumn<bool>("succeed");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("succeeded") << true << QStringList{};
        QTest::newRow("failed") << false
                                << QStringList{"error: A migration failed; the app starts all the same."};
    }
    void migrationsShowTheRootViewOnce() {
        QFETCH(bool, succeed);
        QFETCH(QStringList, log);
        RootFixture f;
        // The fixture has already built the runner by now; the change still counts, since the
        // migration reads the flag by reference.
        f.migrationsSucceed = succeed;
        auto *root = new RootViewModel(RootViewModel::Dependencies::resolve(f.services));
        // Cleared after the root is resolved, so that the log compared below holds only what the
        // migrations wrote.
        f.logger->clear();
        Vantrel::AppScene scene(root, Vantrel::AppScene::Dependencies::resolve(f.services));
        QVERIFY(!scene.migrationsComplete());
        scene.checkForMigrations();
        // The second call comes before the first can report back through the event loop. In the
        // failed row the log still has one error line, not two, so the migration ran once.
        scene.checkForMigrations();
        // Completion is reached in both rows: a failed migration adds a log line but does not hold
        // back the root view.
        QTRY_VERIFY_WITH_TIMEOUT(scene.migrationsComplete(), TestSupport::eventWaitMs);
        QCOMPARE(f.logger->lines(), log);
        // Nothing starts the app state before the root content shows.
        QCOMPARE(f.appState->state().kind, Kind::ready);
    }
};

VANTREL_TEST_CLASS(RootViewModelTest)
#include "RootViewModelTest.moc"
