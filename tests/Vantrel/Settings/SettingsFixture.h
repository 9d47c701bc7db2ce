/*
 * Builds the settings services over test doubles and registers them in a container, so that a
 * screen model resolved from it runs its real code while the test steers what lies beneath. The
 * constructor makes the services in dependency order and then overrides the container's keys;
 * model() and dataControls() resolve from the result, each call giving a new model over the same
 * services. A test drives the inputs through the public members, signIn and setRemote, then reads
 * the outcome from the recorded events, opened pages, log lines and counters.
 */
#pragma once
// The settings sheet's services in a container: the real backend client over a scripted transport,
// the real repository over a cache whose emptying the test can make fail, preferences and the remote
// switches' override store in a temporary folder, a session whose state the test publishes, a user source the
// test answers, the power observer over a power source the test sets, a haptic engine that claims support,
// and a recorder of every analytics event and log line.
#include "API/API.h"
#include "Analytics/AnalyticsEvent.h"
#include "Auth/Auth.h"
#include "Flagpole/FeatureFlagRegistrations.h"
#include "Platform/Async/Clock.h"
#include "Platform/Device/FakeDevice.h"
#include "Settings/UserDefaultsSettings.h"
#include "Support/Await.h"
#include "Support/FakeRequestMaker.h"
#include "Support/FakeTokenProvider.h"
#include "Support/FakeUserProvider.h"
#include "Support/RecordingHapticEngine.h"
#include "Support/RecordingLogger.h"
#include "Support/TestWorld.h"
#include "TVKMarkdown/Views/LinkPolicy.h"
#include "Tarvik/ConversationRepository.h"
#include "Tarvik/ConversationService.h"
#include "Tarvik/DomainServices.h"
#include "Vantrel/Registrations.h"
#include "Vantrel/SharedServices.h"
#include "Vantrel/ShellFixture.h"
#include "Vantrel/UI/Debug/DebugViewModel.h"
#include "Vantrel/UI/Settings/DataControlsViewModel.h"
#include "Vantrel/UI/Settings/SettingsViewModel.h"

#include <QTemporaryDir>

namespace SettingsTest {

// One analytics event: its name as sent and its properties.
struct SentEvent {
    QString name;
    QVariantMap properties;
    // Compares the properties as well as the name, so an expected event has to give the exact map.
    bool operator==(const SentEvent &) const = default;
};

// A conversation cache that holds nothing; emptying it fails as often as the test says.
class ScriptedConversationCache final : public Tarvik::ConversationCache {
public:
    // Counts down with each failed call: at 2, the first two deleteAll calls throw, the third
    // succeeds and the value rests at 0.
    int failingDeletes = 0;
    int deletes = 0;

    QCoro::Task<QList<Tarvik::Conversation>> loadConversations() override { co_return {}; }
    QCoro::Task<void> persist(Tarvik::Conversation) override { co_return; }
    QCoro::Task<void> deleteConversation(Tarvik::Conversation) override { co_return; }
    QCoro::Task<void> deleteAll() override {
        // Counted before the failure is decided, so a call that throws counts too: two failures
        // and one success leave 3 here.
        ++deletes;
        if (failingDeletes > 0) {
            --failingDeletes;
            throw Platform::Error("the cache folder could not be emptied");
        }
        // Makes this function a coroutine, so the exception above is kept in the task and reaches
        // whoever awaits it instead of escaping from the call itself.
        co_return;
    }
};

struct SettingsServices {
    // Declared first and so destroyed last: the stores under its path belong to members below, and
    // the folder is deleted with this object.
    QTemporaryDir dir;
    std::shared_ptr<Platform::ManualClock> clock = std::make_shared<Platform::ManualClock>();
    std::shared_ptr<Settings::UserDefaultsSettings> settings;
    std::shared_ptr<ShellTestSupport::ScriptedSession> session =
        std::make_shared<ShellTestSupport::ScriptedSession>();
    std::shared_ptr<TestSupport::FakeUserProvider> users = std::make_shared<TestSupport::FakeUserProvider>();
    std::shared_ptr<Platform::Device::FakePowerSource> power =
        std::make_shared<Platform::Device::FakePowerSource>();
    std::shared_ptr<Vantrel::PowerStateObserver> powerStateObserver;
    std::shared_ptr<TestSupport::RecordingLogger> logger = std::make_shared<TestSupport::RecordingLogger>();
    std::shared_ptr<Flagpole::RemoteFeatureFlagManager> remoteFlags;
    std::shared_ptr<TestSupport::FakeRequestMaker> transport =
        std::make_shared<TestSupport::FakeRequestMaker>();
    std::shared_ptr<API::API> api;
    std::shared_ptr<ScriptedConversationCache> cache = std::make_shared<ScriptedConversationCache>();
    std::shared_ptr<Tarvik::ConversationRepository> repository;
    // The tracker's callback holds its own reference to this list, so an event sent by something
    // that outlives the fixture still has a place to land.
    std::shared_ptr<QList<SentEvent>> events = std::make_shared<QList<SentEvent>>();
    // Every debug model the settings asked for.
    std::shared_ptr<int> debugModelsMade = std::make_shared<int>(0);
    Platform::DeploymentConfig deployment = Platform::DeploymentConfig::defaults();
    // The pages the screens handed to the browser, which takes them while browserOpens.
    QList<QUrl> opened;
    bool browserOpens = true;
    // The tests' world, with the services above in place of its own.
    TestSupport::TestWorld world;
    Platform::Container &container = world.container;

    SettingsServices() {
        // Has to precede the client and the container's copy of the configuration, both made
        // below; a later change to the member does not reach that copy.
        deployment.staffEmailDomain = QStringLiteral("staff.example");
        auto suite = std::make_shared<Platform::KeyValueStore>(QStringLiteral("standard"), dir.path());
        settings = std::make_shared<Settings::UserDefaultsSettings>(suite, *clock);
        powerStateObserver = std::make_shared<Vantrel::PowerStateObserver>(power, clock);
        Flagpole::FeatureFlagHooks hooks;
        // Flag tracking is dropped, not recorded, so reading a switch adds nothing to events and a
        // test can expect that list to be empty.
        hooks.track = [](const auto &, const auto &) {};
        hooks.reportEvaluation = [](const QString &, bool) {};
        hooks.log = Logging::Log(logger);
        // The path is copied into the hook, which then needs nothing from the fixture; the suites
        // it opens share the temporary folder with the preferences.
        hooks.openSuite = [path = dir.path()](const QString &name) {
            return std::make_shared<Platform::KeyValueStore>(name, path);
        };
        remoteFlags = std::make_shared<Flagpole::RemoteFeatureFlagManager>(
            std::make_shared<Flagpole::RemoteFeatureFlagService>(nullptr, hooks), hooks);

        API::ClientOptions options;
        options.logger = logger;
        api =
            std::make_shared<API::API>(transport, nullptr, std::make_shared<TestSupport::FakeTokenProvider>(),
                                       std::nullopt, deployment, QStringLiteral("DEVICE-1"), options);
        // The history preference goes in as a function that reads the settings when called, so a
        // change made after construction counts; a plain bool would fix the value at this point.
        repository = std::make_shared<Tarvik::ConversationRepository>(
            std::make_shared<Tarvik::ConversationService>(api), cache,
            [s = settings] { return s->historyEnabled(); }, settings->changePublisher(),
            [] { return false; });
        container.override(API::apiKey, api);
        container.override(Tarvik::conversationRepositoryKey, repository);
        container.override(Settings::settingsKey, settings);
        container.override(Auth::authKey, std::make_shared<Auth::Auth>(session));
        container.override(Tarvik::userProviderKey, users);
        container.override(Platform::Haptics::hapticEngineKey,

                           std::make_shared<TestSupport::RecordingHapticEngine>());
        container.override(Flagpole::remoteFeatureFlagManagerKey, remoteFlags);
        container.override(Vantrel::powerStateObserverKey, powerStateObserver);
        container.override(Vantrel::deploymentKey, std::make_shared<Platform::DeploymentConfig>(deployment));
        container.override(Vantrel::logKey, std::make_shared<Logging::Log>(logger));
        // The callback reaches opened and browserOpens through this, so a test may flip the switch
        // at any time, but the policy must not be used once the fixture is gone. While the switch
        // is off, no page is recorded and the answer is false.
        container.override(Vantrel::linkPolicyKey,
                           std::make_shared<TVKMarkdown::LinkPolicy>([this](const QUrl &url) {
                               if (browserOpens)
                                   opened << url;
                               return browserOpens;
                           }));
        container.override(
            Vantrel::trackerKey,
            std::make_shared<Vantrel::Tracker>(
                [events = events](const Analytics::AnalyticsEvent &event,
                                  const std::optional<Analytics::AnalyticsProperties> &properties) {
                    // An event sent without properties is recorded with an empty map, so tests
                    // have one form to compare with.
                    events->append({event.name(), properties.value_or(QVariantMap())});
                }));
        container.override(Vantrel::debugViewModelFactoryKey,
                           std::make_shared<Vantrel::DebugViewModel::Factory>(
                               [made = debugModelsMade](QObject *) -> Vantrel::DebugViewModel * {
                                   // The request is counted and then answered with null, so a test
                                   // can tell that a debug model was asked for without one being
                                   // built.
                                   ++*made;
                                   return nullptr;
                               }));
    }

    // The backend's current user has this address (none for nobody's).
    void signIn(std::optional<QString> email) {
        // Even without an address this is a known user with an id, unlike a fixture where signIn
        // was never called. The refresh has finished on return and shows in users->refreshes, so
        // tests that count refreshes take their baseline afterwards.
        Tarvik::User user;
        user.id = QStringLiteral("user-1");
        user.email = std::move(email);
        users->answer = user;
        TestSupport::awaitTask(users->refreshCurrentUser());
    }

    // The manager takes the value first and the key second, the reverse of this helper.
    void setRemote(Flagpole::RemoteFeatureFlagKey key, bool on) { remoteFlags->setLocalOverride(on, key); }

    QStringList eventNames() const {
        QStringList names;
        for (const SentEvent &event : *events)
            names << event.name;
        return names;
    }

    std::unique_ptr<Vantrel::DataControlsViewModel> dataControls() {
        return std::make_unique<Vantrel::DataControlsViewModel>(
            Vantrel::DataControlsViewModel::Dependencies::resolve(container));
    }

    // Resolved anew on each call, so a test that checks a model's starting state has to set the
    // preferences and switches before calling this.
    std::unique_ptr<Vantrel::SettingsViewModel> model() {
        return std::make_unique<Vantrel::SettingsViewModel>(
            Vantrel::SettingsViewModel::Dependencies::resolve(container));
    }
};

} // namespace SettingsTest
