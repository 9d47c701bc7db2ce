// The app shell against the local emulator through the real services, offscreen: the container's
// registrations as the app makes them, and the window itself (migrations, then the root view) from
// the first launch to the outage screen, the login, onboarding and the sign-out. With
// VANTREL_SCENE_DIR set, each screen reached is also saved there as a PNG, light and dark.
#include "API/ConversationStreamBodies.h"
#include "API/RequestMaker.h"
#include "Auth/Constants.h"
#include "Emulator/Server.h"
#include "Flagpole/FeatureFlagRegistrations.h"
#include "Platform/Async/Spawn.h"
#include "Platform/Device/FakeDevice.h"
#include "Platform/Identity/IdentityCredentials.h"
#include "Platform/Storage/InMemorySecureStore.h"
#include "Settings/SettingsManager.h"
#include "Styleguide/Appearance.h"
#include "Support/Await.h"
#include "Support/EmulatorAppOptions.h"
#include "Support/Errors.h"
#include "Support/Frames.h"
#include "Support/RecordingWebPagePresenter.h"
#include "Support/TestMain.h"
#include "Tarvik/DomainServices.h"
#include "Tarvik/FileConversationCache.h"
#include "Vantrel/AppSession.h"
#include "Vantrel/AppShell.h"
#include "Vantrel/AppState.h"
#include "Vantrel/LoginPresenters.h"
#include "Vantrel/ServiceAdapters.h"
#include "Vantrel/UI/Blocking/BlockingScreens.h"
#include "Vantrel/UI/Debug/DebugViewModel.h"
#include "Vantrel/UI/Main/ConversationRootViewModel.h"
#include "Vantrel/UI/Main/PageHostViewModel.h"
#include "Vantrel/UI/Settings/DataControlsViewModel.h"
#include "Vantrel/UI/Settings/SettingsViewModel.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>

using Kind = Vantrel::AppState::State::Kind;
using TestSupport::awaitTask;
using Vantrel::RootViewModel;

namespace {

// How long a screen may take to follow the services. Generous: the sanitizer build on a busy CI
// machine is many times slower than a developer's build, and a wait that succeeds returns at once.
constexpr int screenWaitMs = TestSupport::eventWaitMs;

// Credentials in the keychain as a login on the emulator left them; expired ones are renewed at the
// first token().
void storeCredentials(Emulator::Server &server, Platform::InMemorySecureStore &keychain,
                      bool expired = false) {
    const Emulator::Credentials signedIn = server.signIn();
    Platform::IdentityCredentials credentials;
    credentials.accessToken = signedIn.accessToken;
    credentials.tokenType = QStringLiteral("Bearer");
    credentials.idToken = signedIn.idToken;
    credentials.refreshToken = signedIn.refreshToken;
    credentials.expiresAt = QDateTime::currentDateTimeUtc().addSecs(expired ? -60 : signedIn.expiresIn);
    credentials.scope = signedIn.scope;
    keychain.setItem(QString::fromLatin1(Auth::Constants::keychainStorageKeyForUserAccessToken),
                     credentials.toRecord());
}

// The app as the executable makes it, on the emulator, with an in-memory keychain, the headless
// login presenter and device sources the test controls.
struct App {
    Emulator::Server server;
    std::shared_ptr<Platform::InMemorySecureStore> keychain =
        std::make_shared<Platform::InMemorySecureStore>();
    std::shared_ptr<Platform::Device::FakeNetworkPathMonitor> network =
        std::make_shared<Platform::Device::FakeNetworkPathMonitor>();
    std::shared_ptr<Platform::Device::FakeInputModeSource> inputModes =
        std::make_shared<Platform::Device::FakeInputModeSource>();
    std::shared_ptr<Platform::KeyValueStore> standardSuite =
        std::make_shared<Platform::KeyValueStore>(QStringLiteral("standard"));
    std::shared_ptr<TestSupport::RecordingWebPagePresenter> pages =
        std::make_shared<TestSupport::RecordingWebPagePresenter>();
    std::unique_ptr<Vantrel::AppShell> shell;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;

    App() {
        standardSuite->removeAll();
        start();
    }
    ~App() {
        engine.reset();
        shell.reset();
        TestSupport::drainEvents();
    }

    void start() {
        Vantrel::AppServicesOptions options = TestSupport::emulatorAppOptions(server.deployment());
        options.authKeychain = keychain;
        options.standardSuite = standardSuite;
        options.networkPathMonitor = network;
        options.powerSource = std::make_shared<Platform::Device::FakePowerSource>();
        options.inputModes = inputModes;
        options.webPages = pages;
        options.legacyAuthKeychain = std::make_shared<Platform::InMemorySecureStore>();
        shell = std::make_unique<Vantrel::AppShell>(std::move(options));
    }
    // The app quit and launched again: the same emulator, keychain and preferences.
    void restart() {
        engine.reset();
        window = nullptr;
        shell.reset();
        TestSupport::drainEvents();
        start();
        show();
    }

    Platform::Container &container() { return shell->container(); }
    std::shared_ptr<Settings::SettingsManager> settings() {
        return container().resolve(Settings::settingsKey);
    }
    RootViewModel &root() { return *shell->scene()->rootViewModel(); }

    void show() {
        // The window opens before the app's scene is set: nothing in it may read the scene meanwhile.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^qrc:/.*(TypeError|ReferenceError)")));
        engine = std::make_unique<QQmlApplicationEngine>();
        shell->load(*engine);
        QVERIFY(!engine->rootObjects().isEmpty());
        window = qobject_cast<QQuickWindow *>(engine->rootObjects().constFirst());
        QVERIFY(window);
        // The phone's size where the screen has room for it; within the screen's available area, title
        // bar included, where it has not (as offscreen, whose screen is 800 x 600).
        const QRect available = window->screen()->availableGeometry();
        QCOMPARE(window->width(), qMin(390, available.width()));
        QCOMPARE(window->height(), qMin(844, available.height() - 48));
    }

    // The loader of the state's screen, once it is active and loaded.
    QQuickItem *screen(const QString &state) const { return find(window->contentItem(), state); }
    bool shows(const QString &state) const {
        QQuickItem *loader = screen(state);
        return loader && loader->property("status").toInt() == 1 &&
               loader->property("item").value<QQuickItem *>() && loader->opacity() == 1.0;
    }
    static QQuickItem *find(QQuickItem *item, const QString &name) {
        if (item->objectName() == name)
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = find(child, name))
                return found;
        }
        return nullptr;
    }
    // A click in the middle of the item of that name on the state's screen.
    void click(const QString &state, const QString &name) const {
        QQuickItem *item = find(screen(state), name);
        QVERIFY(item);
        QTest::mouseClick(window, Qt::LeftButton, {},
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    // The texts shown by the state's screen, in item order.
    QStringList texts(const QString &state) const {
        QStringList result;
        collectTexts(screen(state), result);
        return result;
    }
    static void collectTexts(QQuickItem *item, QStringList &result) {
        if (!item || !item->isVisible())
            return;
        const QVariant text = item->property("text");
        if (text.isValid() && !text.toString().isEmpty() &&
            item->metaObject()->indexOfProperty("textFormat") >= 0)
            result << text.toString();
        for (QQuickItem *child : item->childItems())
            collectTexts(child, result);
    }

    // Saves the window, light and dark, when the test run asks for pictures.
    void picture(const QString &name) {
        const QString folder = qEnvironmentVariable("VANTREL_SCENE_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        // Once the health check's progress view has faded out.
        QTRY_VERIFY_WITH_TIMEOUT(!screen("healthCheck")->property("active").toBool(), screenWaitMs);
        const auto settings = this->settings();
        const auto before = settings->preferredColorScheme();
        for (const auto scheme : {Settings::ColorSchemeSetting::light, Settings::ColorSchemeSetting::dark}) {
            settings->setPreferredColorScheme(scheme);
            const auto wanted =
                scheme == Settings::ColorSchemeSetting::dark ? RootViewModel::Dark : RootViewModel::Light;
            QTRY_COMPARE_WITH_TIMEOUT(root().preferredColorScheme(), wanted, screenWaitMs);
            QVERIFY(TestSupport::renderFrame(*window));
            const QString suffix = scheme == Settings::ColorSchemeSetting::dark ? "-dark" : "-light";
            QVERIFY(window->grabWindow().save(QDir(folder).filePath(name + suffix + ".png")));
        }
        settings->setPreferredColorScheme(before);
    }

    void storeCredentials(bool expired = false) { ::storeCredentials(server, *keychain, expired); }
    bool hasCredentials() const {
        return keychain->item(QString::fromLatin1(Auth::Constants::keychainStorageKeyForUserAccessToken))
            .has_value();
    }
};

class RecordingMonitor final : public Platform::Monitoring::RumMonitor {
public:
    QList<Platform::Monitoring::ResourceTiming> resources;
    bool isReal() const override { return true; }
    void addFeatureFlagEvaluation(const QString &, const QJsonValue &) override {}
    void addResource(const Platform::Monitoring::ResourceTiming &timing) override {
        resources.append(timing);
    }
};

QCoro::Task<void> requestIgnoringFailure(std::shared_ptr<API::RequestMakerType> maker, QUrl url) {
    API::Request request;
    request.url = url;
    try {
        co_await maker->makeDataRequest(request);
    } catch (const std::exception &) {
    }
}

// Puts a monitor in place of the process's real-user monitor for a test's time.
class GlobalMonitorOverride {
public:
    explicit GlobalMonitorOverride(std::shared_ptr<Platform::Monitoring::RumMonitor> monitor)
        : previous_(Platform::Monitoring::globalRum()) {
        Platform::Monitoring::setGlobalRum(std::move(monitor));
    }
    ~GlobalMonitorOverride() { Platform::Monitoring::setGlobalRum(previous_); }

private:
    std::shared_ptr<Platform::Monitoring::RumMonitor> previous_;
};

// A new message to the backend client's reply stream.
API::ConversationStreamRequest newMessageRequest(const QString &text) {
    API::ConversationMessage user;
    user.id = QStringLiteral("user-1");
    user.content = API::TextContent::fromText(text);
    return API::ConversationStreamRequest(std::nullopt, QStringLiteral("root-1"),
                                          API::ConversationStreamRequestAction::next, user,
                                          QStringLiteral("qrm-3.5"), std::nullopt, false);
}

QStringList jsonFiles(const QString &folder) {
    return QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files);
}

// A conversation kept on the device by the current login, in the cache's own folder; its path.
QString keepConversationFile() {
    const QString cache = Tarvik::FileConversationCache::defaultDirectory();
    QDir().mkpath(cache);
    QFile kept(QDir(cache).filePath("conversation-1.json"));
    if (kept.open(QIODevice::WriteOnly))
        kept.write("{}");
    return cache;
}

} // namespace

class AppEmulatorTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }

    void sessionResetRenewsSessionServicesOnly() {
        App app;
        Platform::Container &c = app.container();
        const auto provider = c.resolve(Vantrel::conversationCoordinatorProviderKey);
        QCOMPARE(c.resolve(Vantrel::conversationCoordinatorProviderKey), provider);
        const auto repository = c.resolve(Tarvik::conversationRepositoryKey);
        const auto appState = c.resolve(Vantrel::appStateKey);
        const auto appSession = c.resolve(Vantrel::appSessionKey);
        const auto keyboard = c.resolve(Vantrel::keyboardStateObserverKey);
        const auto failwhale = c.resolve(Vantrel::failwhaleStateObserverKey);
        c.resetScope(Platform::Scope::Session);
        QVERIFY(c.resolve(Vantrel::conversationCoordinatorProviderKey) != provider);
        QVERIFY(c.resolve(Tarvik::conversationRepositoryKey) != repository);
        QCOMPARE(c.resolve(Vantrel::appStateKey), appState);
        QCOMPARE(c.resolve(Vantrel::appSessionKey), appSession);
        QCOMPARE(c.resolve(Vantrel::keyboardStateObserverKey), keyboard);
        QCOMPARE(c.resolve(Vantrel::failwhaleStateObserverKey), failwhale);
    }

    // The container goes (at the end of the app, of a test, of a scene) while a reply is on its way.
    // A coordinator of the container's own provider stops with it: its reply ends, nothing follows.
    // One held elsewhere (whatever holds a service may hold one) goes on: the reply's answer and its
    // follow-ups (the moderation of the prompt and of the reply, each asking the session for a
    // token) come after the container has gone and never reach into it, under the sanitizers.
    void aReplyOnItsWayOutlivesTheContainer_data() {
        QTest::addColumn<bool>("fromProvider");
        QTest::newRow("made by the container's provider") << true;
        QTest::newRow("held elsewhere") << false;
    }
    void aReplyOnItsWayOutlivesTheContainer() {
        QFETCH(bool, fromProvider);
        Emulator::Server server;
        QTemporaryDir folder;
        auto container = std::make_unique<Platform::Container>();
        Vantrel::AppServicesOptions options = TestSupport::emulatorAppOptions(server.deployment());
        const auto keychain = std::make_shared<Platform::InMemorySecureStore>();
        storeCredentials(server, *keychain);
        options.authKeychain = keychain;
        options.standardSuite =
            std::make_shared<Platform::KeyValueStore>(QStringLiteral("standard"), folder.path());
        options.networkPathMonitor = std::make_shared<Platform::Device::FakeNetworkPathMonitor>();
        options.powerSource = std::make_shared<Platform::Device::FakePowerSource>();
        options.inputModes = std::make_shared<Platform::Device::FakeInputModeSource>();
        Vantrel::registerAppServices(*container, std::move(options));
        const Tarvik::Conversation conversation(QStringLiteral("C-1"),
                                                {QStringLiteral("qrm-3.5"), std::nullopt});
        const auto coordinator =
            fromProvider
                ? container->resolve(Vantrel::conversationCoordinatorProviderKey)->coordinator(conversation)
                : std::make_shared<Tarvik::ConversationCoordinator>(
                      conversation, container->resolve(Tarvik::conversationRepositoryKey),
                      Tarvik::ConversationCoordinator::Dependencies::resolve(*container));
        Platform::spawn(coordinator->submit(QStringLiteral("Hello")));
        // With no turn of the event loop in between: every answer comes after the container has gone.
        container.reset();

        if (fromProvider) {
            QTRY_VERIFY_WITH_TIMEOUT(!coordinator->state().isStreaming(), TestSupport::eventWaitMs);
            TestSupport::drainEvents();
            QCOMPARE(server.requests(QStringLiteral("moderation")).size(), 0);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(server.requests(QStringLiteral("moderation")).size(), 2,
                                      TestSupport::eventWaitMs);
            QTRY_COMPARE_WITH_TIMEOUT(coordinator->state(), Tarvik::ConversationState::ready(),
                                      TestSupport::eventWaitMs);
            TestSupport::drainEvents();
            QCOMPARE(coordinator->messages().size(), 2);
        }
        // What the conversation stored is no other test's.
        QVERIFY(QDir(Tarvik::FileConversationCache::defaultDirectory()).removeRecursively());
    }

    void keyboardObserverStartsOnce() {
        App app;
        const auto keyboard = app.container().resolve(Vantrel::keyboardStateObserverKey);
        QCOMPARE(app.container().resolve(Vantrel::keyboardStateObserverKey), keyboard);
        int published = 0;
        QObject context;
        auto subscription =
            keyboard->state().subscribe(&context, [&](const Vantrel::KeyboardState &) { ++published; });
        QTRY_COMPARE_WITH_TIMEOUT(published, 1, screenWaitMs);
        app.inputModes->switchTo(QLocale(QLocale::Arabic));
        QTRY_COMPARE_WITH_TIMEOUT(keyboard->state().get().languageDirection,
                                  Vantrel::LanguageDirection::rightToLeft, screenWaitMs);
        TestSupport::drainEvents();
        QCOMPARE(published, 2);
    }

    void networkMonitorWaitsForTheAppState() {
        App app;
        const auto network = app.container().resolve(Vantrel::networkStateObserverKey);
        const auto appState = app.container().resolve(Vantrel::appStateKey);
        QCOMPARE(app.network->starts, 0);
        QCOMPARE(network->state().get(), Vantrel::NetworkState::unknown);
        appState->start();
        QCOMPARE(app.network->starts, 1);
        app.network->report(Platform::Device::NetworkPathStatus::satisfied);
        QTRY_COMPARE_WITH_TIMEOUT(network->state().get(), Vantrel::NetworkState::available, screenWaitMs);
    }

    // The backend client signs its requests with the session's token, and the remote switches come
    // from its account check.
    void backendClientAndSwitchesUseTheSession() {
        App app;
        app.storeCredentials();
        app.server.updateKnobs([](Emulator::Knobs &knobs) { knobs.features = {"prompt_suggestions"}; });
        const auto flags = app.container().resolve(Flagpole::remoteFeatureFlagManagerKey);
        QVERIFY(!flags->boolFor(Flagpole::RemoteFeatureFlagKey::promptSuggestions));
        awaitTask(flags->forceReloadAllFlags());
        QVERIFY(flags->boolFor(Flagpole::RemoteFeatureFlagKey::promptSuggestions));
        QVERIFY(!flags->boolFor(Flagpole::RemoteFeatureFlagKey::enableShareAsImage));
        const auto checks = app.server.requests(QStringLiteral("accountCheck"));
        QVERIFY(!checks.isEmpty());
        QVERIFY(checks.last().header("Authorization").startsWith("Bearer "));
    }

    // Each request of the backend client reaches real-user monitoring with its outcome.
    void requestsAreMonitoredResources() {
        Emulator::Server server;
        const auto monitor = std::make_shared<RecordingMonitor>();
        const auto network = API::makeNetworkAccessManager();
        const auto maker = std::make_shared<Vantrel::MonitoredRequestMaker>(
            std::make_shared<API::RequestMaker>(network), std::make_shared<Platform::SystemClock>(),
            [monitor] { return monitor; });
        const QUrl me(server.backendBaseUrl().toString() + "/me");
        awaitTask(requestIgnoringFailure(maker, me));
        // Nothing listens there: no answer at all.
        QUrl closed = server.origin();
        closed.setPort(1);
        awaitTask(requestIgnoringFailure(maker, closed));
        QCOMPARE(monitor->resources.size(), 2);
        QCOMPARE(monitor->resources[0].url, me);
        QCOMPARE(monitor->resources[0].method, QStringLiteral("GET"));
        QCOMPARE(monitor->resources[0].statusCode, 401);
        QVERIFY(!monitor->resources[0].error);
        QCOMPARE(monitor->resources[1].statusCode, 0);
        QVERIFY(monitor->resources[1].error);
    }

    // A streamed reply of the backend client, as the app's registrations make it, reaches real-user
    // monitoring once its body is done with, with its outcome; a cancelled one is not reported, as
    // an ordinary request's cancel is not.
    void streamedRepliesAreMonitoredResources_data() {
        QTest::addColumn<std::optional<int>>("forcedStatus");
        QTest::addColumn<bool>("noAnswer");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<std::optional<int>>("reportedStatus"); // absent: nothing reported
        QTest::addColumn<bool>("reportedFailure");
        QTest::newRow("read to its end")
            << std::optional<int>() << false << false << std::optional<int>(200) << false;
        QTest::newRow("refused") << std::optional<int>(503) << false << false << std::optional<int>(503)
                                 << false;
        QTest::newRow("no answer") << std::optional<int>() << true << false << std::optional<int>(0) << true;
        QTest::newRow("cancelled while it streams")
            << std::optional<int>() << false << true << std::optional<int>() << false;
    }
    void streamedRepliesAreMonitoredResources() {
        QFETCH(std::optional<int>, forcedStatus);
        QFETCH(bool, noAnswer);
        QFETCH(bool, cancel);
        QFETCH(std::optional<int>, reportedStatus);
        QFETCH(bool, reportedFailure);
        App app;
        app.storeCredentials();
        const auto monitor = std::make_shared<RecordingMonitor>();
        const GlobalMonitorOverride monitoring(monitor);
        Emulator::Fault fault;
        fault.status = forcedStatus;
        fault.dropBeforeResponse = noAnswer;
        fault.holdOpen = cancel;
        app.server.setFault(QStringLiteral("stream"), fault);
        const auto api = app.container().resolve(API::apiKey);

        std::stop_source stop;
        const std::exception_ptr failure = TestSupport::failureOf([&] {
            auto replies = awaitTask(
                api->streamingConversation(newMessageRequest(QStringLiteral("Hello")), stop.get_token()));
            if (cancel) {
                QVERIFY(awaitTask(replies.next()));
                QVERIFY(monitor->resources.isEmpty());
                stop.request_stop();
            }
            while (awaitTask(replies.next())) {
            }
        });
        QCOMPARE(bool(failure), forcedStatus || noAnswer);
        TestSupport::drainEvents();

        const QUrl stream(app.server.backendBaseUrl().toString() + "/conversation");
        QList<Platform::Monitoring::ResourceTiming> streams;
        for (const auto &resource : std::as_const(monitor->resources)) {
            if (resource.url == stream)
                streams.append(resource);
        }
        QCOMPARE(streams.size(), reportedStatus ? 1 : 0);
        if (!reportedStatus)
            return;
        QCOMPARE(streams[0].method, QStringLiteral("POST"));
        QCOMPARE(streams[0].statusCode, *reportedStatus);
        QCOMPARE(bool(streams[0].error), reportedFailure);
    }

    // The launch screen asks for dark only while it shows; then the window follows the scheme the
    // user chooses, and the system's without a choice.
    void theWindowFollowsTheChosenScheme() {
        App app;
        app.settings()->setFirstLaunch(false);
        Styleguide::Appearance *appearance = Styleguide::Appearance::shared();
        app.show();
        QTRY_VERIFY_WITH_TIMEOUT(app.shows("loggedOut"), screenWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!appearance->forcedDark(), screenWaitMs);
        const bool systemDark = appearance->systemDark();
        const QList<std::pair<Settings::ColorSchemeSetting, bool>> choices{
            {Settings::ColorSchemeSetting::dark, true},
            {Settings::ColorSchemeSetting::light, false},
            {Settings::ColorSchemeSetting::system, systemDark}};
        for (const auto &[choice, dark] : choices) {
            app.settings()->setPreferredColorScheme(choice);
            QTRY_COMPARE_WITH_TIMEOUT(appearance->dark(), dark, screenWaitMs);
            QCOMPARE(app.window->color(), Styleguide::namedColor(u"AppBackground", dark));
        }
    }

    void firstLaunchClearsStoredCredentials() {
        App app;
        app.storeCredentials();
        QVERIFY(app.settings()->firstLaunch());
        app.show();
        QTRY_VERIFY_WITH_TIMEOUT(app.shows("loggedOut"), screenWaitMs);
        QVERIFY(!app.hasCredentials());
        QVERIFY(!app.settings()->firstLaunch());
        // A new installation has nothing to migrate; the stamp is stored all the same.
        QCOMPARE(app.settings()->mostRecentMigration(), 1670346675);
        // The login screen: a greeting, typed unit by unit, over the four connection buttons.
        QQuickItem *greeting = App::find(app.screen("loggedOut"), QStringLiteral("greeting"));
        QVERIFY(greeting);
        QTRY_VERIFY_WITH_TIMEOUT(
            Vantrel::LoginViewModel::greetings.contains(greeting->property("text").toString()), screenWaitMs);
        const QStringList texts = app.texts("loggedOut");
        const qsizetype buttons = texts.indexOf(QStringLiteral("Continue with Apple"));
        QVERIFY(buttons >= 0);
        QCOMPARE(texts.mid(buttons), QStringList({"Continue with Apple", "G", "Continue with Google",
                                                  "Sign up with email", "Log in"}));
        app.picture("logged-out");
    }

    // While the session renews its credentials, the health check shows.
    void healthCheckWhileTheSessionRecovers() {
        App app;
        app.settings()->setFirstLaunch(false);
        app.storeCredentials(true);
        Emulator::Fault slow;
        slow.delayMs = 1500;
        app.server.setFault(QStringLiteral("token"), slow);
        app.show();
        QTRY_VERIFY_WITH_TIMEOUT(app.shows("healthCheck"), screenWaitMs);
        QCOMPARE(app.texts("healthCheck"), QStringList{"Checking system health..."});
        if (!qEnvironmentVariableIsEmpty("VANTREL_SCENE_DIR"))
            QVERIFY(app.window->grabWindow().save(
                QDir(qEnvironmentVariable("VANTREL_SCENE_DIR")).filePath("health-check.png")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shows("loggedIn"), screenWaitMs);
    }

    void fullOutageBlocksUntilLifted() {
        App app;
        app.settings()->setFirstLaunch(false);
        app.server.updateKnobs([](Emulator::Knobs &knobs) {
            knobs.serverStatus = {{"status", "full_outage"},
                                  {"message", "Vantrel is down for maintenance. Back in a few minutes."}};
        });
        app.show();
        QTRY_VERIFY_WITH_TIMEOUT(app.shows("failwhale"), screenWaitMs);
        QCOMPARE(app.texts("failwhale"),
                 QStringList({"Vantrel is down for maintenance. Back in a few minutes.", "ME",
                              Vantrel::BlockingScreens::poemPrompt(), "VANTREL",
                              Vantrel::BlockingScreens::poem(), "Try Again"}));
        app.picture("failwhale");
        // Try Again: one check, and the screen stays while the outage lasts.
        const qsizetype checks = app.server.requests(QStringLiteral("serverStatus")).size();
        app.click("failwhale", "tryAgain");
        QTRY_COMPARE_WITH_TIMEOUT(app.server.requests(QStringLiteral("serverStatus")).size(), checks + 1,
                                  screenWaitMs);
        // A second check would show only once it has crossed the socket: a real while for it.
        QTest::qWait(300);
        QCOMPARE(app.server.requests(QStringLiteral("serverStatus")).size(), checks + 1);
        QVERIFY(app.shows("failwhale"));
        app.server.updateKnobs([](Emulator::Knobs &knobs) { knobs.serverStatus = {{"status", "normal"}}; });
        app.click("failwhale", "tryAgain");
        QTRY_VERIFY_WITH_TIMEOUT(app.shows("loggedOut"), screenWaitMs);
        QCOMPARE(app.server.requests(QStringLiteral("serverStatus")).size(), checks + 2);
    }

    // The debug screen's triggers reach the observers the app state watches: the blocking screens
    // show until the next check replaces the made-up state (the outage's) or until the next start.
    void debugTriggersShowTheBlockingScreens() {
        App app;
        app.settings()->setFirstLaunch(false);
        app.show();
        QTRY_VERIFY_WITH_TIMEOUT(app.shows("loggedOut"), screenWaitMs);
        Vantrel::DebugViewModel debug(Vantrel::DebugViewModel::Dependencies::resolve(app.container()));
        debug.triggerFullOutage();
        QTRY_VERIFY_WITH_TIMEOUT(app.shows("failwhale"), screenWaitMs);
        app.container().resolve(Vantrel::failwhaleStateObserverKey)->check();
        QTRY_VERIFY_WITH_TIMEOUT(app.shows("loggedOut"), screenWaitMs);
        debug.triggerHardSunset();
        QTRY_VERIFY_WITH_TIMEOUT(app.shows("sunset"), screenWaitMs);
        app.restart();
        QTRY_VERIFY_WITH_TIMEOUT(app.shows("loggedOut"), screenWaitMs);
    }

    void signInAndOut() {
        App app;
        app.settings()->setFirstLaunch(false);
        app.show();
        QTRY_VERIFY_WITH_TIMEOUT(app.shows("loggedOut"), screenWaitMs);
        // Through the login screen's "Log in" button, as a user signs in.
        QQuickItem *logIn = App::find(app.screen("loggedOut"), QStringLiteral("logIn"));
        QVERIFY(logIn);
        QVERIFY(QMetaObject::invokeMethod(logIn, "clicked"));
        QTRY_VERIFY_WITH_TIMEOUT(app.shows("loggedIn"), screenWaitMs);
        QVERIFY(App::find(app.screen("loggedIn"), QStringLiteral("mainScreen")));
        QVERIFY(app.hasCredentials());
        app.picture("logged-in");

        const QString cache = keepConversationFile();
        QCOMPARE(jsonFiles(cache).size(), 1);

        Platform::spawn(app.container().resolve(Auth::authKey)->logout());
        QTRY_VERIFY_WITH_TIMEOUT(app.shows("loggedOut"), screenWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(jsonFiles(cache).isEmpty(), screenWaitMs);
        QVERIFY(!app.hasCredentials());
    }

    // The data controls of the signed-in app against the service: an export is asked for; a clear
    // empties the list and the cache folder; a deletion seen on no screen signs out, ends the
    // login's models with it, and the service refuses the old token from then on.
    void dataControlsAgainstTheService() {
        App app;
        app.settings()->setFirstLaunch(false);
        app.server.seedConversation(QStringLiteral("Garden watering plan"),
                                    {QStringLiteral("How often should tomatoes be watered?")});
        app.show();
        QTRY_VERIFY_WITH_TIMEOUT(app.shows("loggedOut"), screenWaitMs);
        app.root().loginViewModel()->login(Vantrel::LoginViewModel::All);
        QTRY_VERIFY_WITH_TIMEOUT(app.shows("loggedIn"), screenWaitMs);
        auto *settings = app.root().pageHostViewModel()->conversationRootViewModel()->settingsViewModel();
        QVERIFY(settings);
        const QPointer<Vantrel::DataControlsViewModel> controls = settings->dataControlsViewModel();
        auto repository = app.container().resolve(Tarvik::conversationRepositoryKey);
        QTRY_VERIFY_WITH_TIMEOUT(!repository->conversations().get().isEmpty(), screenWaitMs);
        const QString cache = keepConversationFile();

        controls->exportData();
        QTRY_COMPARE_WITH_TIMEOUT(controls->dataExportStatus(),
                                  Vantrel::DataControlsViewModel::DataExportStatus::exported, screenWaitMs);
        QCOMPARE(app.server.requests(QStringLiteral("dataExport")).size(), 1);

        TestSupport::awaitTask(controls->clearConversations());
        QVERIFY(!controls->showsClearConversationsError());
        QVERIFY(repository->conversations().get().isEmpty());
        QVERIFY(jsonFiles(cache).isEmpty());
        repository.reset();

        const QString token = TestSupport::awaitTask(app.container().resolve(Auth::authKey)->token());
        controls->deleteAccount();
        QTRY_VERIFY_WITH_TIMEOUT(app.shows("loggedOut"), screenWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!controls, screenWaitMs);

        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(app.server.backendBaseUrl().toString() + QStringLiteral("/me")));
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        std::unique_ptr<QNetworkReply> reply(network.get(request));
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), screenWaitMs);
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 401);
    }

    // A login the service refuses leaves the logged-out screen with its alert, until dismissed.
    void refusedLoginShowsTheAlert() {
        App app;
        app.settings()->setFirstLaunch(false);
        app.server.updateKnobs(
            [](Emulator::Knobs &knobs) { knobs.identity.authorizeError = "access_denied"; });
        app.show();
        QTRY_VERIFY_WITH_TIMEOUT(app.shows("loggedOut"), screenWaitMs);
        app.root().loginViewModel()->login(Vantrel::LoginViewModel::All);
        Vantrel::LoginViewModel *login = app.root().loginViewModel();
        QTRY_VERIFY_WITH_TIMEOUT(login->showError(), screenWaitMs);
        QCOMPARE(login->errorMessage(), QStringLiteral("The sign-in service denied access."));
        QObject *alert = app.screen("loggedOut")->findChild<QObject *>(QStringLiteral("failureAlert"));
        QVERIFY(alert);
        QTRY_VERIFY_WITH_TIMEOUT(alert->property("visible").toBool(), screenWaitMs);
        app.picture("login-failed");
        QMetaObject::invokeMethod(alert->findChild<QObject *>(QStringLiteral("dismissFailure")), "clicked");
        QTRY_VERIFY_WITH_TIMEOUT(!alert->property("visible").toBool(), screenWaitMs);
        QVERIFY(!login->showError());
        QVERIFY(app.shows("loggedOut"));
    }

    // An account without a user waits for its address, is sent to the onboarding page once the
    // address is verified, and comes back through the page's callback link as a user. Links of another
    // scheme never act on onboarding.
    void onboardingWithoutUser() {
        App app;
        app.settings()->setFirstLaunch(false);
        app.server.updateKnobs([](Emulator::Knobs &knobs) {
            knobs.identity.includeUserIdClaim = false;
            knobs.identity.emailVerified = false;
        });
        app.show();
        QTRY_VERIFY_WITH_TIMEOUT(app.shows("loggedOut"), screenWaitMs);
        app.root().loginViewModel()->login(Vantrel::LoginViewModel::All);
        QTRY_VERIFY_WITH_TIMEOUT(app.shows("onboarding"), screenWaitMs);
        Vantrel::OnboardingViewModel *onboarding = app.root().onboardingViewModel();
        QTRY_COMPARE_WITH_TIMEOUT(onboarding->contentAddress(), app.server.knobs().profile.email,
                                  screenWaitMs);
        app.picture("onboarding");

        app.shell->openUrl(QUrl("https://127.0.0.1/logout"));
        app.shell->openUrl(QUrl("other-app://auth/email_verification"));
        // The links reach the app on posted turns; a renewal they wrongly started would come back
        // over the socket: the turns are given, then a real while for it.
        TestSupport::drainEvents();
        QTest::qWait(200);
        QVERIFY(app.shows("onboarding"));
        QVERIFY(app.pages->presented.isEmpty());

        // The verification link renews the session; the address is verified now: the page opens.
        app.server.updateKnobs([](Emulator::Knobs &knobs) { knobs.identity.emailVerified = true; });
        app.shell->openUrl(QUrl("vantrel://app/auth/email_verification"));
        QTRY_COMPARE_WITH_TIMEOUT(app.pages->presented.size(), 1, screenWaitMs);
        QCOMPARE(app.pages->presented.constFirst(),
                 QUrl(app.server.deployment().origin.toString() + "/signup_ext?app=ioschat"));
        QCOMPARE(onboarding->contentTitle(), QStringLiteral("Complete the onboarding"));

        // The form is done: the callback renews; with a user id now the page closes and the chat shows.
        app.server.updateKnobs([](Emulator::Knobs &knobs) { knobs.identity.includeUserIdClaim = true; });
        app.shell->openUrl(QUrl("vantrel://app/ext_callback"));
        QTRY_VERIFY_WITH_TIMEOUT(app.shows("loggedIn"), screenWaitMs);
        QVERIFY(!app.pages->isPresented());
        QCOMPARE(app.pages->presented.size(), 1);
    }

    void blockingScreens_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("sunset") << "sunset"
                                << QStringList{"This version of Vantrel has been sunset.",
                                               "This version of Vantrel is no longer supported.", "Continue"};
        QTest::newRow("unsupported country") << "unsupportedCountry"
                                             << QStringList{"Vantrel is not available in your region.",
                                                            "We're working to expand Vantrel's availability, "
                                                            "in line with Tarvik's mission to build AI "
                                                            "that benefits all of humanity.",
                                                            "Read more"};
    }
    void blockingScreens() {
        QFETCH(QString, state);
        QFETCH(QStringList, texts);
        App app;
        app.settings()->setFirstLaunch(false);
        if (state == "sunset") {
            app.server.updateKnobs([](Emulator::Knobs &knobs) {
                knobs.appSupportStatus = {{"status", "hard_deprecation"},
                                          {"message", "This version of Vantrel is no longer supported."},
                                          {"button_url", "https://vantrel.example/download"}};
            });
        } else {
            Emulator::Fault blocked;
            blocked.geoBlocked = true;
            app.server.setFault(QStringLiteral("serverStatus"), blocked);
        }
        app.show();
        QTRY_VERIFY_WITH_TIMEOUT(app.shows(state), screenWaitMs);
        QCOMPARE(app.texts(state), texts);
        app.picture(state);
        // The country follows the next outage check; the sunset is checked once per run, so it stays
        // until the app is launched again.
        app.server.clearFaults();
        app.server.updateKnobs([](Emulator::Knobs &knobs) {
            knobs.appSupportStatus = {{"status", "supported"}};
        });
        app.container().resolve(Vantrel::failwhaleStateObserverKey)->check();
        if (state == "sunset") {
            // The check's answer comes over the socket and a kept screen says nothing: a real while
            // for a wrong change to show.
            QTest::qWait(500);
            QVERIFY(app.shows("sunset"));
            app.restart();
        }
        QTRY_VERIFY_WITH_TIMEOUT(app.shows("loggedOut"), screenWaitMs);
    }
};

VANTREL_GUI_TEST_CLASS(AppEmulatorTest)
#include "AppEmulatorTest.moc"
