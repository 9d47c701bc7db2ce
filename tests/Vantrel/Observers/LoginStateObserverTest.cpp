// The clean-up after a sign-out: what it resets, on which login's instances, how often, and that the
// next login's conversation files survive the previous login's reset.
#include "Vantrel/Observers/LoginStateObserver.h"
#include "ScriptedFlags.h"

#include "Platform/Config/DeploymentConfig.h"
#include "Settings/UserDefaultsSettings.h"
#include "Support/Await.h"
#include "Support/FakeRequestMaker.h"
#include "Support/FakeTokenProvider.h"
#include "Support/RecordingLogger.h"
#include "Support/TestMain.h"
#include "Tarvik/DomainServices.h"
#include "Tarvik/FileConversationCache.h"
#include "Tarvik/InMemoryConversationCache.h"

#include <QDir>
#include <QNetworkCookie>
#include <QTemporaryDir>

using Auth::AuthState;
using TestSupport::runUntil;
using Vantrel::LoginStateObserver;

namespace {

// The session back end: the test publishes its states.
class SessionStates final : public Auth::AuthType {
public:
    // Starts absent, like a session that has not yet said whether someone is signed in.
    Platform::Published<std::optional<AuthState>> state{std::nullopt};

    // The observer does not subscribe here directly but through the Auth facade that
    // makeObserver() puts around this object.
    Platform::Publisher<std::optional<AuthState>> authStatePublisher() const override {
        return state.publisher();
    }
    // This and the calls below finish at once with fixed answers and leave the state alone, so it
    // changes only when a test sets it.
    QCoro::Task<void> setRefreshToken(QString) override { co_return; }
    QCoro::Task<std::optional<QString>> refreshToken() override { co_return std::nullopt; }
    QCoro::Task<QString> token() override { co_return QStringLiteral("token"); }
    QCoro::Task<QString> login(Auth::LoginConnection, std::stop_token) override {
        co_return QStringLiteral("token");
    }
    QCoro::Task<void> logout() override { co_return; }
    QCoro::Task<void> reset() override { co_return; }
    QCoro::Task<void> forceRenewCredentials() override { co_return; }
};

// Counts the stops of the observers of one provider's coordinators: the provider's reset stops them.
class CountingObserver final : public Tarvik::ConversationObserver {
public:
    // The count is shared because the observer is handed over to the provider and may be gone by
    // the time the test reads how often it was stopped.
    explicit CountingObserver(std::shared_ptr<int> stops)
        : stops_(std::move(stops)) {}
    void start() override {}
    void stop() override { ++*stops_; }

private:
    std::shared_ptr<int> stops_;
};

// Conversations differ by id alone. The file cache names its file after the id, so "next" is
// stored as next.json.
Tarvik::Conversation conversation(const QString &id) {
    return Tarvik::Conversation(id, Tarvik::ConversationConfig::defaultConfig());
}

// Sorted by name, so a result can be compared with a fixed list. A folder that does not exist
// gives an empty list.
QStringList filesIn(const QString &directory) {
    return QDir(directory).entryList(QDir::Files, QDir::Name);
}

// One login's session services, with what the test watches of them.
struct Login {
    // The same cache the repository uses, kept so that a test can write and read behind the
    // repository's back.
    std::shared_ptr<Tarvik::ConversationCache> cache;
    std::shared_ptr<Tarvik::ConversationRepository> repository;
    // Empty until the provider's factory has run, since the repository's factory makes the Login
    // first. Holding the provider here keeps it alive after the scope reset, so a test can still
    // ask it what the clean-up removed.
    std::shared_ptr<Tarvik::ConversationCoordinatorProvider> provider;
    // Each login has its own count, which shows whose coordinators a clean-up stopped.
    std::shared_ptr<int> observerStops = std::make_shared<int>(0);
};

// The app's key of the provider lives with the shell's registrations, above the observers.
constexpr Platform::Key<Tarvik::ConversationCoordinatorProvider> providerKey{
    "conversationCoordinatorProvider"};

// Stands in for the app around the observer. A test makes it, may replace makeCache, then calls
// makeObserver() and start() and feeds states with step(). The factories and callbacks capture
// this, so a fixture must not be moved.
struct Fixture {
    // Declared first and so destroyed last: the folder goes after the fixture's other members,
    // which keep their files in it.
    QTemporaryDir folder;
    std::shared_ptr<TestSupport::FakeRequestMaker> transport =
        std::make_shared<TestSupport::FakeRequestMaker>();
    std::shared_ptr<API::API> api;
    std::shared_ptr<SessionStates> session = std::make_shared<SessionStates>();
    std::shared_ptr<Settings::UserDefaultsSettings> settings;
    std::shared_ptr<ObserverTest::ScriptedRemoteFlags> flags =
        std::make_shared<ObserverTest::ScriptedRemoteFlags>();
    std::shared_ptr<TestSupport::RecordingLogger> logger = std::make_shared<TestSupport::RecordingLogger>();
    std::shared_ptr<Platform::KeyValueStore> pluginSuite;
    Platform::ManualClock settingsClock;
    // The session scope holds the login's services as the app's container does.
    Platform::Container container;
    // Every login made so far, the current one last.
    QList<std::shared_ptr<Login>> logins;
    // Counts the observer's calls to reset the session scope, one for each clean-up, so the tests
    // read it as the number of sign-outs noticed.
    int scopeResets = 0;
    int imageCacheEmptied = 0;
    // Makes each login's cache; files in the folder by default.
    std::function<std::shared_ptr<Tarvik::ConversationCache>()> makeCache = [this] {
        return std::make_shared<Tarvik::FileConversationCache>(conversationFolder());
    };
    // Declared last, so it is destroyed first, while the container and the counters its callbacks
    // use still exist.
    std::unique_ptr<LoginStateObserver> observer;

    Fixture() {
        Platform::DeploymentConfig deployment;
        deployment.backendOrigin = QUrl(QStringLiteral("https://backend.example"));
        api =
            std::make_shared<API::API>(transport, nullptr, std::make_shared<TestSupport::FakeTokenProvider>(),
                                       std::nullopt, deployment, QStringLiteral("DEVICE-1"));
        // No test here scripts an answer, so this is what a request gets if one of the services
        // sends it.
        transport->otherwise = TestSupport::FakeRequestMaker::response(404);
        auto defaults = std::make_shared<Platform::KeyValueStore>(QStringLiteral("standard"), folder.path());
        settings = std::make_shared<Settings::UserDefaultsSettings>(defaults, settingsClock);
        pluginSuite = std::make_shared<Platform::KeyValueStore>(QStringLiteral("plugins"), folder.path());
        // This only registers the factories. Nothing is made before the first resolve, which is
        // why a test can still replace makeCache afterwards.
        registerSessionServices();
    }

    // The same path for each login, so an old login's reset and a new login's writes meet in one
    // folder.
    QString conversationFolder() const { return folder.filePath(QStringLiteral("conversations")); }

    // Registers the repository, the plug-in manager and the provider in the session scope. Each is
    // made on first use and shared until the scope is reset, after which the next resolve makes a
    // new set.
    void registerSessionServices() {
        using Platform::Container;
        using Platform::Scope;
        // The one place where a Login is made, so logins.size() tells how many times the scope has
        // been filled.
        container.registerFactory(Tarvik::conversationRepositoryKey, Scope::Session, [this](Container &) {
            auto login = std::make_shared<Login>();
            // Read when the factory runs, not when it is registered, so the test's replacement is
            // the one used.
            login->cache = makeCache();
            login->repository = Platform::makeService<Tarvik::ConversationRepository>(
                std::make_shared<Tarvik::ConversationService>(api), login->cache, [] { return true; },
                settings->changePublisher(), [] { return false; });
            // Has to happen before the provider's factory goes on, as that takes the last entry
            // for its own login.
            logins.append(login);
            return login->repository;
        });
        container.registerFactory(Tarvik::pluginManagerKey, Scope::Session, [this](Container &) {
            return std::make_shared<Tarvik::PluginManager>(api, std::make_shared<Tarvik::ModelsProvider>(api),
                                                           pluginSuite);
        });
        container.registerFactory(providerKey, Scope::Session, [this](Container &c) {
            Tarvik::ConversationCoordinator::Dependencies dependencies;
            dependencies.api = api;
            dependencies.modelsProvider = std::make_shared<Tarvik::ModelsProvider>(api);
            dependencies.pluginManager = c.resolve(Tarvik::pluginManagerKey);
            dependencies.remoteFeatureFlagManager = ObserverTest::remoteFlagManager(flags);
            dependencies.settings = settings;
            dependencies.track = [](const auto &, const auto &) {};
            // Resolving the repository here makes the Login if the scope has none yet.
            auto provider = Platform::makeService<Tarvik::ConversationCoordinatorProvider>(
                c.resolve(Tarvik::conversationRepositoryKey), dependencies);
            // Must follow the resolve above. Before it, the list could be empty or still end with
            // the previous login, whose count and provider would then be mixed up with this one's.
            const auto login = logins.last();
            // The provider calls this for its coordinators. useTheApp() makes one, so a single
            // reset is expected to bring the count to 1.
            provider->registerObserver(
                [stops = login->observerStops](const std::shared_ptr<Tarvik::ConversationCoordinator> &) {
                    return std::make_unique<CountingObserver>(stops);
                });
            login->provider = provider;
            return provider;
        });
    }

    // Makes the observer without starting it, so that a test can check what happens before start()
    // or call it twice.
    void makeObserver() {
        LoginStateObserver::Dependencies dependencies;
        dependencies.api = api;
        dependencies.auth = std::make_shared<Auth::Auth>(session);
        dependencies.settings = settings;
        dependencies.remoteFeatureFlagManager = ObserverTest::remoteFlagManager(flags);
        // Resolved when the observer asks, not here, so a clean-up gets the services the scope
        // holds at that moment. Asked after the scope reset, it would make a fresh login and
        // logins would grow.
        dependencies.currentLogin = [this] {
            return LoginStateObserver::LoginServices{container.resolve(providerKey),
                                                     container.resolve(Tarvik::conversationRepositoryKey),
                                                     container.resolve(Tarvik::pluginManagerKey)};
        };
        // The container lets go of its instances here, while logins still holds the old ones for
        // the checks.
        dependencies.resetSessionScope = [this] {
            ++scopeResets;
            container.resetScope(Platform::Scope::Session);
        };
        dependencies.emptyImageCache = [this] { ++imageCacheEmptied; };
        dependencies.log = Logging::Log(logger);
        observer = std::make_unique<LoginStateObserver>(std::move(dependencies));
    }

    // The login the session scope holds, made on first use after a reset.
    std::shared_ptr<Login> currentLogin() {
        // The result is not needed. The call fills the scope through the factories if it is empty,
        // so the list has a last entry that belongs to the current scope.
        container.resolve(providerKey);
        return logins.last();
    }

    // What a login leaves behind: a coordinator, a selected plug-in, changed preferences, a session
    // cookie.
    void useTheApp() {
        const auto login = currentLogin();
        // Kept by the provider under its id, by which the tests look it up again after the reset.
        login->provider->coordinator(conversation(QStringLiteral("c1")));
        container.resolve(Tarvik::pluginManagerKey)->select(QStringLiteral("plugin-1"));
        // The opposite of the default, so finding it true after a sign-out proves that the
        // settings were reset.
        settings->setHapticsEnabled(false);
        // The clean-up has to remove the first cookie and leave the second, which tells a targeted
        // removal from emptying the whole jar.
        transport->jar.setCookiesFromUrl({QNetworkCookie("_puid", "user-1"), QNetworkCookie("theme", "dark")},
                                         api->baseURL());
    }

    // Lets the session's value reach the observer (two hops: back end, facade).
    void settle() {
        // One turn more than the two hops. The number is fixed rather than a wait for some result,
        // because settle() also serves the tests in which nothing may happen.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // Settling after each value lets the observer handle it before the next one is set, so a
    // sequence of states is seen step by step.
    void step(std::optional<AuthState> state) {
        session->state.set(std::move(state));
        settle();
    }

    QStringList cookieNames() const {
        QStringList names;
        // Asks with the same URL the cookies were set for, so a cookie missing from the result has
        // really left the jar.
        for (const auto &cookie : transport->jar.cookiesForUrl(api->baseURL()))
            names << QString::fromLatin1(cookie.name());
        return names;
    }
};

const std::optional<AuthState> signedIn = AuthState::token(QStringLiteral("access-token"));
const std::optional<AuthState> signedOut = AuthState::noToken();
// Not the same as signedOut: the session gives no information, rather than saying that there is no
// token.
const std::optional<AuthState> notKnown = std::nullopt;

} // namespace

// Each test, and each row of the table, makes its own Fixture, so no login, count or file carries
// over.
class LoginStateObserverTest : public QObject {
    Q_OBJECT

private slots:
    void aSignOutClearsTheLoginOnce() {
        Fixture fixture;
        fixture.makeObserver();
        fixture.observer->start();
        // If a second start subscribed again, one sign-out could be cleaned up twice and the
        // counts of 1 below would fail.
        fixture.observer->start();
        fixture.step(signedIn);
        fixture.useTheApp();
        // Taken before the sign-out and from the list: calling currentLogin() after it would make
        // a new login and check that one instead.
        const auto login = fixture.logins.last();
        // Makes sure there is something to clear. Without this and the cookie count, the checks
        // after the sign-out could pass on state that was never there.
        QVERIFY(fixture.pluginSuite->contains(Tarvik::PluginManager::selectedPluginIDsKey));
        QCOMPARE(fixture.cookieNames().size(), 2);

        fixture.step(signedOut);
        QCOMPARE(fixture.scopeResets, 1);
        QCOMPARE(*login->observerStops, 1);
        // Looks the coordinator up by id alone, which gives null once the reset has dropped it.
        QVERIFY(!login->provider->coordinator(QStringLiteral("c1")));
        QVERIFY(!fixture.pluginSuite->contains(Tarvik::PluginManager::selectedPluginIDsKey));
        QVERIFY(fixture.settings->hapticsEnabled());
        QCOMPARE(fixture.imageCacheEmptied, 1);
        QCOMPARE(fixture.flags->resets, 1);
        QCOMPARE(fixture.cookieNames(), QStringList{QStringLiteral("theme")});

        // Another no-token is no sign-out.
        fixture.step(signedOut);
        QCOMPARE(fixture.scopeResets, 1);
        QCOMPARE(fixture.flags->resets, 1);
    }

    // Each row is a sequence of session states and the number of clean-ups it must cause.
    void oneCleanUpForEachStepFromSignedInToNoToken_data() {
        QTest::addColumn<QList<std::optional<AuthState>>>("states");
        QTest::addColumn<int>("resets");
        using States = QList<std::optional<AuthState>>;
        QTest::newRow("no token at launch") << States{signedOut} << 0;
        // The login was never known to be signed in, so a first no-token ends nothing.
        QTest::newRow("not known, then no token") << States{notKnown, signedOut} << 0;
        // An absent state between two signed-in ones must not count as the end of the login.
        QTest::newRow("signed in, not known, signed in") << States{signedIn, notKnown, signedIn} << 0;
        // The session's absent state says nothing about the login: its end is still a sign-out.
        QTest::newRow("signed in, not known, no token") << States{signedIn, notKnown, signedOut} << 1;
        QTest::newRow("signed in, no token, no token") << States{signedIn, signedOut, signedOut} << 1;
        // After a clean-up the observer must be ready for the next login: two ends give two
        // resets.
        QTest::newRow("twice signed in and out") << States{signedIn, signedOut, signedIn, signedOut} << 2;
    }
    void oneCleanUpForEachStepFromSignedInToNoToken() {
        QFETCH(QList<std::optional<AuthState>>, states);
        QFETCH(int, resets);
        Fixture fixture;
        fixture.makeObserver();
        fixture.observer->start();
        for (const auto &state : states)
            fixture.step(state);
        QCOMPARE(fixture.scopeResets, resets);
        // The scope and the flags belong to the same clean-up, so both counts have to agree.
        QCOMPARE(fixture.flags->resets, resets);
    }

    // The same two states that cause a clean-up elsewhere pass by an observer that was made but
    // not started.
    void nothingIsFollowedBeforeStart() {
        Fixture fixture;
        fixture.makeObserver();
        fixture.step(signedIn);
        fixture.step(signedOut);
        QCOMPARE(fixture.scopeResets, 0);
    }

    // The second clean-up acts on the instances of the second login, taken before the scope reset.
    void theSecondSignOutClearsTheSecondLogin() {
        Fixture fixture;
        fixture.makeObserver();
        fixture.observer->start();
        fixture.step(signedIn);
        fixture.useTheApp();
        fixture.step(signedOut);
        fixture.step(signedIn);
        fixture.useTheApp();
        // One login for each useTheApp(): the reset between them emptied the scope, so the second
        // call made new services.
        QCOMPARE(fixture.logins.size(), 2);
        fixture.step(signedOut);

        QCOMPARE(fixture.scopeResets, 2);
        // Still 1 after two sign-outs: the second clean-up did not reach back to the first login's
        // coordinators.
        QCOMPARE(*fixture.logins.at(0)->observerStops, 1);
        QCOMPARE(*fixture.logins.at(1)->observerStops, 1);
        QVERIFY(!fixture.logins.at(1)->provider->coordinator(QStringLiteral("c1")));
        QVERIFY(!fixture.pluginSuite->contains(Tarvik::PluginManager::selectedPluginIDsKey));
        // Each clean-up took the login the scope held, and none made a login of its own.
        QCOMPARE(fixture.logins.size(), 2);
    }

    void theSecondLoginsRepositoryIsReset() {
        Fixture fixture;
        // Shared between the test and the factory, in the order the logins are made, so
        // caches->at(1) belongs to the second login.
        auto caches = std::make_shared<QList<std::shared_ptr<TarvikTest::InMemoryConversationCache>>>();
        // Set before anything is resolved, so the first login already gets an in-memory cache,
        // which records the calls made on it.
        fixture.makeCache = [caches] {
            caches->append(std::make_shared<TarvikTest::InMemoryConversationCache>());
            return caches->last();
        };
        fixture.makeObserver();
        fixture.observer->start();
        fixture.step(signedIn);
        fixture.useTheApp();
        fixture.step(signedOut);
        fixture.step(signedIn);
        fixture.useTheApp();
        fixture.step(signedOut);
        // The repository's reset may finish after the clean-up has returned, so settling is not
        // enough and the test waits for the call to show up.
        QVERIFY(runUntil([&] { return caches->at(1)->calls.contains(QStringLiteral("deleteAll")); },
                         TestSupport::eventWaitMs));
        // Compared as a whole list: exactly one deletion for each cache. Resetting the first
        // repository again at the second sign-out would show up here as a second entry.
        QCOMPARE(caches->at(0)->calls, QStringList{QStringLiteral("deleteAll")});
        QCOMPARE(caches->at(1)->calls, QStringList{QStringLiteral("deleteAll")});
    }

    void aFailingRepositoryResetIsLoggedAndTheRestStays() {
        Fixture fixture;
        fixture.makeCache = [] {
            auto cache = std::make_shared<TarvikTest::InMemoryConversationCache>();
            // Makes the repository's reset fail at its deletion while the other parts of the
            // clean-up have no reason to.
            cache->deleteAllFails = true;
            return cache;
        };
        fixture.makeObserver();
        fixture.observer->start();
        fixture.step(signedIn);
        fixture.useTheApp();
        fixture.step(signedOut);
        // The failure surfaces asynchronously, so the test waits for the first log entry and then
        // checks that it is the only one.
        QVERIFY(runUntil([&] { return !fixture.logger->calls().empty(); }, TestSupport::eventWaitMs));
        const auto calls = fixture.logger->calls();
        QCOMPARE(calls.size(), size_t(1));
        QCOMPARE(calls.front().level, QStringLiteral("error"));
        QCOMPARE(calls.front().message, QStringLiteral("Unable to reset conversation repository"));
        // The cause has to be passed along with the message. Its text belongs to the cache, so it
        // is only checked for being there.
        QVERIFY(!calls.front().error.isEmpty());
        // The flags, the cookie and the settings were reset although the repository failed: one
        // failure must not cut the clean-up short.
        QCOMPARE(fixture.flags->resets, 1);
        QCOMPARE(fixture.cookieNames(), QStringList{QStringLiteral("theme")});
        QVERIFY(fixture.settings->hapticsEnabled());
    }

    // The old repository's reset runs on after the clean-up, in the folder the next login uses: the
    // next login's files are written after it, never removed by it.
    void theNextLoginsFilesSurviveThePreviousReset() {
        Fixture fixture;
        fixture.makeObserver();
        fixture.observer->start();
        fixture.step(signedIn);
        // Makes the first login and keeps its cache alive for the writes that outlast the
        // sign-out.
        const auto first = fixture.currentLogin();
        // The first login's writes still queued when the user signs out.
        auto written = std::make_shared<int>(0);
        // A plain function that returns a task, not a coroutine itself: the counter is copied into
        // the frame of countWhenDone(), so the running task does not depend on this closure.
        const auto persist = [written](std::shared_ptr<Tarvik::ConversationCache> cache,
                                       Tarvik::Conversation c) -> QCoro::Task<void> {
            return countWhenDone(cache->persist(std::move(c)), written);
        };
        // Enough writes to keep the folder's queue busy across the sign-out. They are spawned
        // without waiting, under the ids old-0 to old-199.
        for (int i = 0; i < 200; ++i)
            Platform::spawn(persist(first->cache, conversation(QStringLiteral("old-%1").arg(i))));
        fixture.session->state.set(signedOut);
        fixture.settle();
        QCOMPARE(fixture.scopeResets, 1);
        // The scope was reset, so this makes a second login whose new cache object works on the
        // same folder.
        const auto second = fixture.currentLogin();
        Platform::spawn(persist(second->cache, conversation(QStringLiteral("next"))));

        // 200 old writes and the new one. A write counts when it has finished, even if the reset
        // then removes its file.
        QVERIFY(runUntil([&] { return *written == 201; }, TestSupport::eventWaitMs));
        // The next login's own read comes after everything queued before it in the folder.
        const auto stored = TestSupport::awaitTask(second->cache->loadConversations());
        // One conversation shows two things: the reset removed all 200 old ones, and it did not
        // take the new one with them.
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().id, QStringLiteral("next"));
        // Checks the disk as well, where a leftover file that did not load as a conversation would
        // still be listed.
        QCOMPARE(filesIn(fixture.conversationFolder()), QStringList{QStringLiteral("next.json")});
    }

private:
    // Takes the task and the counter by value, so the coroutine's frame owns both until the end.
    // The count goes up only after the task has succeeded: an exception would skip it and the
    // waiting test would time out.
    static QCoro::Task<void> countWhenDone(QCoro::Task<void> task, std::shared_ptr<int> done) {
        co_await task;
        ++*done;
    }
};

VANTREL_TEST_CLASS(LoginStateObserverTest)
#include "LoginStateObserverTest.moc"
