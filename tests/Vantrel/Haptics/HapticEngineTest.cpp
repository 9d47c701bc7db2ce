// The haptic engine over the recording backend: the gate and the order of its conditions, what each
// operation plays, the transients' values in both playing modes, one engine for overlapping first
// plays, the failures and their logs, the restart after a reset, and the desktop backend, which
// plays nothing.
#include "Vantrel/Haptics/HapticEngine.h"

#include "Flagpole/FeatureFlagRegistrations.h"
#include "Platform/Device/FakeDevice.h"
#include "Platform/Haptics/LinuxHapticsBackend.h"
#include "Platform/Haptics/RecordingHapticsBackend.h"
#include "Settings/UserDefaultsSettings.h"
#include "Support/Await.h"
#include "Support/RecordingLogger.h"
#include "Support/TestMain.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QWindow>

using Platform::Haptics::NotificationType;
using Platform::Haptics::RecordingHapticsBackend;
using Platform::Haptics::TransientEvent;
using TestSupport::RecordingLogger;

// The metatype lets a data table carry an operation as a column: QTest stores each cell by its
// type, and QFETCH takes it out again by the same type.
Q_DECLARE_METATYPE(std::function<void(Vantrel::HapticEngine &)>)

namespace {

// Members are built in declaration order, and later initialisers use earlier members: the settings
// need the folder's path and the clock, the observer needs the power source and the clock.
// Reordering them would read members not yet built. The engine's callbacks capture this, so a
// fixture must stay where it was made.
struct Fixture {
    QTemporaryDir folder;
    std::shared_ptr<Platform::ManualClock> clock = std::make_shared<Platform::ManualClock>();
    std::shared_ptr<Settings::UserDefaultsSettings> settings =
        std::make_shared<Settings::UserDefaultsSettings>(
            std::make_shared<Platform::KeyValueStore>(QStringLiteral("standard"), folder.path()), *clock);
    std::shared_ptr<Platform::Device::FakePowerSource> power =
        std::make_shared<Platform::Device::FakePowerSource>();
    std::shared_ptr<Vantrel::PowerStateObserver> powerStateObserver =
        std::make_shared<Vantrel::PowerStateObserver>(power, clock);
    std::shared_ptr<RecordingHapticsBackend> backend = std::make_shared<RecordingHapticsBackend>();
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    bool active = true;
    // Counts how often the engine asks whether the app is active. The gate test uses it to tell a
    // refusal by an earlier condition from one by this last condition.
    int activeReads = 0;
    // True by default, so transients play on the calling thread and a test can compare the
    // backend's calls right after playing. Tests of the worker path set it to false and then wait.
    bool asyncDisabled = true;
    std::unique_ptr<Vantrel::HapticEngine> engine;

    // A backend passed here replaces the recording one for the engine. The backend member then
    // still exists but sees none of the engine's calls.
    explicit Fixture(std::shared_ptr<Platform::Haptics::HapticsBackend> otherBackend = {}) {
        Vantrel::HapticEngine::Dependencies d;
        d.backend = otherBackend ? otherBackend : backend;
        d.powerStateObserver = powerStateObserver;
        d.settings = settings;
        // Read through the fixture at each call rather than copied, so a test can change the flag
        // after the engine has been built.
        d.asyncEngineDisabled = [this] { return asyncDisabled; };
        d.applicationActive = [this] {
            ++activeReads;
            return active;
        };
        d.log = Logging::Log(logger);
        engine = std::make_unique<Vantrel::HapticEngine>(std::move(d));
    }
    // The engine goes first, while the flags its callbacks read are still alive. Draining then
    // lets events that are already queued run before the other members are destroyed.
    ~Fixture() {
        engine.reset();
        TestSupport::drainEvents();
    }
};

// Answers at once with default features, so the feature flags in the container test have an
// account status without a real account behind it.
class NoAccountStatus final : public Flagpole::AccountStatusFetcher {
public:
    QCoro::Task<Flagpole::AccountStatusFeatures> accountStatus() override { co_return {}; }
};

} // namespace

class HapticEngineTest : public QObject {
    Q_OBJECT

private slots:
    // Being active is the last condition asked, so 0 reads mean that an earlier one closed the
    // gate and 1 means that all the earlier ones passed. The row for the inactive app has an empty
    // power reading and still expects 1 read, so an empty reading does not close the gate.
    void gateTestsItsConditionsInOrder_data() {
        QTest::addColumn<bool>("supported");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<Platform::Device::PowerReading>("power");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("open");
        QTest::addColumn<int>("activeReads");
        using R = Platform::Device::PowerReading;
        QTest::newRow("all allow") << true << true << R{0.8f, false} << true << true << 1;
        QTest::newRow("no support") << false << true << R{} << true << false << 0;
        QTest::newRow("preference off") << true << false << R{} << true << false << 0;
        // The charge of 0.9 is far above the limit, so only the power-saving mode can close the
        // gate here.
        QTest::newRow("power-saving mode") << true << true << R{0.9f, true} << true << false << 0;
        // The limit itself counts as low: 0.2 closes the gate, and 0.21 in the next row opens it.
        // Together the two rows pin the comparison at the boundary.
        QTest::newRow("battery at 0.2") << true << true << R{0.2f, false} << true << false << 0;
        QTest::newRow("battery just above 0.2") << true << true << R{0.21f, false} << true << true << 1;
        QTest::newRow("app not active") << true << true << R{} << false << false << 1;
    }
    void gateTestsItsConditionsInOrder() {
        QFETCH(bool, supported);
        QFETCH(bool, enabled);
        QFETCH(Platform::Device::PowerReading, power);
        QFETCH(bool, active);
        QFETCH(bool, open);
        QFETCH(int, activeReads);
        Fixture f;
        // The engine already exists at this point, yet the row without support expects a closed
        // gate. Support must therefore be read at the first question and not during construction.
        f.backend->setSupportsHaptics(supported);
        f.settings->setHapticsEnabled(enabled);
        f.power->set(power);
        // The gate goes by the observer's state, which may follow the power source with a delay.
        // Asking before it matches the new reading could test the previous state.
        QTRY_COMPARE_WITH_TIMEOUT(f.powerStateObserver->state().get(), Vantrel::powerStateFor(power, 0.2f),
                                  TestSupport::eventWaitMs);
        f.active = active;

        QCOMPARE(f.engine->canPlayHaptics(), open);
        // Compared before the plays below, because they pass the gate as well and could raise the
        // count.
        QCOMPARE(f.activeReads, activeReads);
        f.engine->mediumImpactOccurred();
        f.engine->rigidImpactOccurred();
        f.engine->playTransient(1.0f);
        // Impacts reach the backend directly, while the first transient makes an engine, starts it
        // and then plays. With a closed gate none of this happens, not even the creation of the
        // engine.
        const QStringList played =
            open ? QStringList{"impact medium", "impact rigid", "makeEngine", "start", "play"}
                 : QStringList{};
        QCOMPARE(f.backend->calls(), played);
    }

    void deviceSupportIsReadOnce() {
        Fixture f;
        QVERIFY(f.engine->deviceSupportsHaptics());
        // The first question has already fixed the answer, so withdrawing support now changes
        // neither the reported support nor the gate.
        f.backend->setSupportsHaptics(false);
        QVERIFY(f.engine->deviceSupportsHaptics());
        QVERIFY(f.engine->canPlayHaptics());
    }

    // Of two identical impacts only the second is recorded. The one made while the preference was
    // off is dropped, not kept for later.
    void preferenceTakesEffectAtTheNextCall() {
        Fixture f;
        f.settings->setHapticsEnabled(false);
        f.engine->softImpactOccurred();
        f.settings->setHapticsEnabled(true);
        f.engine->softImpactOccurred();
        QCOMPARE(f.backend->calls(), QStringList{"impact soft 1"});
    }

    // Each row is compared with the backend's whole call list, so an additional prepare or an
    // engine made for a simple impact would fail it. The 1 after soft is the intensity; medium and
    // rigid impacts pass none.
    void eachOperationPlaysItsFeedback_data() {
        QTest::addColumn<std::function<void(Vantrel::HapticEngine &)>>("operation");
        QTest::addColumn<QStringList>("calls");
        using E = Vantrel::HapticEngine;
        QTest::newRow("prepare soft")
            << std::function([](E &e) { e.prepareSoftImpact(); }) << QStringList{"prepareImpact soft"};
        QTest::newRow("prepare medium")
            << std::function([](E &e) { e.prepareMediumImpact(); }) << QStringList{"prepareImpact medium"};
        QTest::newRow("prepare notification")
            << std::function([](E &e) { e.prepareNotification(); }) << QStringList{"prepareNotification"};
        QTest::newRow("soft at full intensity")
            << std::function([](E &e) { e.softImpactOccurred(); }) << QStringList{"impact soft 1"};
        QTest::newRow("medium without intensity")
            << std::function([](E &e) { e.mediumImpactOccurred(); }) << QStringList{"impact medium"};
        QTest::newRow("notification")
            << std::function([](E &e) { e.notificationOccurred(NotificationType::warning); })
            << QStringList{"notification warning"};
        QTest::newRow("prepare rigid")
            << std::function([](E &e) { e.prepareRigidImpact(); }) << QStringList{"prepareImpact rigid"};
        QTest::newRow("rigid without intensity")
            << std::function([](E &e) { e.rigidImpactOccurred(); }) << QStringList{"impact rigid"};
    }
    void eachOperationPlaysItsFeedback() {
        QFETCH(std::function<void(Vantrel::HapticEngine &)>, operation);
        QFETCH(QStringList, calls);
        Fixture f;
        operation(*f.engine);
        QCOMPARE(f.backend->calls(), calls);
    }

    // Intensity is 0.9 times the argument, so 0.5 gives 0.45. Plain transients have sharpness 0.
    // For typing, sharpness is drawn from a range 0.2 wide that starts at 0.2 plus a tenth of the
    // argument: 0 gives 0.2 to 0.4, and 1.0 gives 0.3 to 0.5.
    void transientValues_data() {
        QTest::addColumn<bool>("typing");
        QTest::addColumn<float>("argument");
        QTest::addColumn<float>("intensity");
        QTest::addColumn<float>("minSharpness");
        QTest::addColumn<float>("maxSharpness");
        QTest::addColumn<bool>("asyncDisabled");
        for (const bool asyncDisabled : {true, false}) {
            const char *mode = asyncDisabled ? "on the calling thread" : "on a worker";
            QTest::addRow("plain 1.0, %s", mode) << false << 1.0f << 0.9f << 0.0f << 0.0f << asyncDisabled;
            QTest::addRow("plain 0.5, %s", mode) << false << 0.5f << 0.45f << 0.0f << 0.0f << asyncDisabled;
            QTest::addRow("typing 0, %s", mode) << true << 0.0f << 0.0f << 0.2f << 0.4f << asyncDisabled;
            QTest::addRow("typing 1.0, %s", mode) << true << 1.0f << 0.9f << 0.3f << 0.5f << asyncDisabled;
        }
        // Values the hardware cannot take are brought into 0 to 1.
        QTest::newRow("plain 2.0 clamped") << false << 2.0f << 1.0f << 0.0f << 0.0f << true;
        // The product is clamped, not the argument: -1 gives -0.9, brought up to 0, while the
        // sharpness range still moves down to 0.1 to 0.3. Clamping the argument first would give
        // 0.2 to 0.4. Likewise 2.0 in the row above gives 1.8 and then 1, not 0.9.
        QTest::newRow("typing -1 clamped") << true << -1.0f << 0.0f << 0.1f << 0.3f << true;
    }
    void transientValues() {
        QFETCH(bool, typing);
        QFETCH(float, argument);
        QFETCH(float, intensity);
        QFETCH(float, minSharpness);
        QFETCH(float, maxSharpness);
        QFETCH(bool, asyncDisabled);
        Fixture f;
        f.asyncDisabled = asyncDisabled;
        constexpr int plays = 20; // the typing sharpness is drawn anew for each
        for (int i = 0; i < plays; ++i)
            typing ? f.engine->playTypingTransient(argument) : f.engine->playTransient(argument);
        // On a worker the transients arrive after the calls have returned, so the count is awaited
        // before the values are read.
        QTRY_COMPARE_WITH_TIMEOUT(int(f.backend->transients().size()), plays, TestSupport::eventWaitMs);
        for (const TransientEvent &event : f.backend->transients()) {
            QCOMPARE(event.intensity, intensity);
            // The small tolerance absorbs float rounding at the ends of the range. For plain
            // transients both ends are 0, so the same check demands a sharpness of 0.
            QVERIFY2(event.sharpness >= minSharpness - 1e-6f && event.sharpness <= maxSharpness + 1e-6f,
                     qPrintable(QString::number(event.sharpness)));
        }
        QCOMPARE(f.backend->calls().count("makeEngine"), 1);
        // In worker mode every play must have left the main thread, and in the other mode none may
        // have.
        QCOMPARE(f.backend->transientsOffMainThread(), asyncDisabled ? 0 : plays);
    }

    void overlappingFirstPlaysMakeOneEngine() {
        Fixture f;
        f.asyncDisabled = false;
        // Holding the creation keeps the first play unfinished, so the second one surely arrives
        // while there is no engine yet. Without the hold, the first could finish early and the
        // overlap would go untested.
        f.backend->holdEngineCreation();
        f.engine->playTransient(1.0f);
        f.engine->playTypingTransient(1.0f);
        QTRY_COMPARE_WITH_TIMEOUT(f.backend->engineCreationsBegun(), 1, TestSupport::eventWaitMs);
        f.backend->releaseEngineCreation();
        QTRY_COMPARE_WITH_TIMEOUT(int(f.backend->transients().size()), 2, TestSupport::eventWaitMs);
        // Checked again only after both transients have played, when a second creation started by
        // the other play would have been counted.
        QCOMPARE(f.backend->engineCreationsBegun(), 1);
    }

    void failedCreationIsLoggedOnceAndNeverRetried_data() {
        QTest::addColumn<bool>("asyncDisabled");
        QTest::newRow("on the calling thread") << true;
        QTest::newRow("on a worker") << false;
    }
    // When creation fails, the engine prepares a medium impact instead, and later transients reach
    // the backend no more. The exact call list shows both: one makeEngine, one prepare, and
    // nothing from the two plays that follow.
    void failedCreationIsLoggedOnceAndNeverRetried() {
        QFETCH(bool, asyncDisabled);
        Fixture f;
        f.asyncDisabled = asyncDisabled;
        f.backend->setFailures({.engineCreation = true});
        f.engine->playTransient(1.0f);
        // The prepared impact marks the point where the failure has been dealt with. Waiting for
        // it makes the next two plays come after the failure in worker mode too, instead of
        // overlapping it.
        QTRY_VERIFY_WITH_TIMEOUT(f.backend->calls().contains("prepareImpact medium"),
                                 TestSupport::eventWaitMs);
        f.engine->playTypingTransient(1.0f);
        f.engine->playTransient(1.0f);
        TestSupport::drainEvents();
        QCOMPARE(f.backend->calls(), (QStringList{"makeEngine", "prepareImpact medium"}));
        QCOMPARE(f.logger->lines(), QStringList{"error: Failed to create haptic engine"});
        QVERIFY(f.backend->transients().empty());
    }

    void onlyTypingTransientsLogAFailedStart_data() {
        QTest::addColumn<bool>("asyncDisabled");
        QTest::addColumn<bool>("failStart");
        QTest::newRow("start, calling thread") << true << true;
        QTest::newRow("start, worker") << false << true;
        QTest::newRow("player, calling thread") << true << false;
        QTest::newRow("player, worker") << false << false;
    }
    // Both kinds of transient meet the same failure, but only the typing one writes a line. A
    // player that fails is logged with the same text as a failed start.
    void onlyTypingTransientsLogAFailedStart() {
        QFETCH(bool, asyncDisabled);
        QFETCH(bool, failStart);
        Fixture f;
        f.asyncDisabled = asyncDisabled;
        f.backend->setFailures({.start = failStart, .play = !failStart});
        f.engine->playTransient(1.0f);
        f.engine->playTypingTransient(1.0f);
        QTRY_COMPARE_WITH_TIMEOUT(f.logger->lines(), QStringList{"info: Failed to start haptic engine"},
                                  TestSupport::eventWaitMs);
        // The awaited line could be followed by a late one from the plain transient on a worker.
        // Draining first gives it the chance to appear before the lines are counted.
        TestSupport::drainEvents();
        QCOMPARE(f.logger->lines().size(), 1);
    }

    void resetRestartsTheEngine_data() {
        QTest::addColumn<bool>("asyncDisabled");
        QTest::addColumn<bool>("failStart");
        QTest::addColumn<QStringList>("log");
        const QString reset = "info: Haptic engine reset, restarting now!";
        const QString failed = "error: Failed to restart haptic engine";
        QTest::newRow("calling thread") << true << false << QStringList{reset};
        QTest::newRow("worker") << false << false << QStringList{reset};
        QTest::newRow("calling thread, failing") << true << true << QStringList{reset, failed};
        QTest::newRow("worker, failing") << false << true << QStringList{reset, failed};
    }
    void resetRestartsTheEngine() {
        QFETCH(bool, asyncDisabled);
        QFETCH(bool, failStart);
        QFETCH(QStringList, log);
        Fixture f;
        f.asyncDisabled = asyncDisabled;
        f.engine->playTransient(1.0f);
        QTRY_COMPARE_WITH_TIMEOUT(int(f.backend->transients().size()), 1, TestSupport::eventWaitMs);
        // Dropping the calls of the first play leaves only those of the restart to compare. The
        // failure is set after that play as well, so it strikes the restart alone.
        f.backend->clear();
        f.backend->setFailures({.start = failStart});
        f.backend->resetEngine();
        // A single start and no makeEngine: the existing engine is started again, not replaced.
        QTRY_COMPARE_WITH_TIMEOUT(f.backend->calls(), QStringList{"start"}, TestSupport::eventWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(f.logger->lines(), log, TestSupport::eventWaitMs);
    }

    // The backend is shared with the fixture and outlives the engine, so a reset can still arrive
    // after the engine is destroyed. It must then neither restart nor log anything.
    void resetAfterTheEngineIsGoneDoesNothing() {
        Fixture f;
        f.engine->playTransient(1.0f);
        f.engine.reset();
        f.backend->clear();
        f.backend->resetEngine();
        TestSupport::drainEvents();
        QCOMPARE(f.backend->calls(), QStringList{});
        QCOMPARE(f.logger->lines(), QStringList{});
    }

    // The app's engine from the container: the desktop backend by default, and the remote switch
    // read at every play.
    void madeFromTheContainer() {
        Fixture f;
        // Flag suites are stored in a folder of their own, so no saved flags leak in. Declared
        // before the container, the folder is removed only after the container is gone.
        QTemporaryDir flagSuites;
        Platform::Container container;
        container.override<Settings::SettingsManager>(Settings::settingsKey, f.settings);
        container.override<Flagpole::AccountStatusFetcher>(Flagpole::accountStatusFetcherKey,
                                                           std::make_shared<NoAccountStatus>());
        Flagpole::FeatureFlagHooks hooks;
        hooks.track = [](const Analytics::AnalyticsEvent &,
                         const std::optional<Analytics::AnalyticsProperties> &) {};
        hooks.reportEvaluation = [](const QString &, bool) {};
        hooks.openSuite = [path = flagSuites.path()](const QString &name) {
            return std::make_shared<Platform::KeyValueStore>(name, path);
        };
        Flagpole::registerFeatureFlags(container, hooks);

        const auto desktop = Vantrel::makeHapticEngine(container, f.powerStateObserver);
        QVERIFY(!desktop->deviceSupportsHaptics());

        // Active once one of its windows is.
        const auto engine = Vantrel::makeHapticEngine(container, f.powerStateObserver, f.backend);
        // The recording backend offers support, so what keeps the gate shut is that no window is
        // active yet.
        QVERIFY(!engine->canPlayHaptics());
        QWindow window;
        window.show();
        window.requestActivate();
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::applicationState(), Qt::ApplicationActive,
                                  TestSupport::eventWaitMs);
        QVERIFY(engine->canPlayHaptics());
        const auto flags = container.resolve(Flagpole::remoteFeatureFlagManagerKey);
        flags->setLocalOverride(true, Flagpole::RemoteFeatureFlagKey::disableAsyncHapticEngine);
        engine->playTransient(1.0f);
        QCOMPARE(f.backend->transients().size(), 1u); // played on the calling thread, at once
        QCOMPARE(f.backend->transientsOffMainThread(), 0);
        // The same engine changes mode between two plays: of the two transients recorded in total,
        // exactly one is off the main thread.
        flags->setLocalOverride(false, Flagpole::RemoteFeatureFlagKey::disableAsyncHapticEngine);
        engine->playTransient(1.0f);
        QTRY_COMPARE_WITH_TIMEOUT(f.backend->transients().size(), 2u, TestSupport::eventWaitMs);
        QCOMPARE(f.backend->transientsOffMainThread(), 1);
    }

    void desktopBackendPlaysNothing() {
        const auto linux = std::make_shared<Platform::Haptics::LinuxHapticsBackend>();
        Fixture f(linux);
        QVERIFY(!f.engine->deviceSupportsHaptics());
        QVERIFY(!f.engine->canPlayHaptics());
        f.engine->prepareMediumImpact();
        f.engine->softImpactOccurred();
        f.engine->notificationOccurred(NotificationType::success);
        f.engine->playTransient(1.0f);
        // The desktop backend throws if asked for an engine, and a failed creation is logged. The
        // empty log below therefore shows that the gate stopped both transients before an engine
        // was requested.
        f.engine->playTypingTransient(1.0f);
        TestSupport::drainEvents();
        QCOMPARE(f.logger->lines(), QStringList{});
        QVERIFY_THROWS_EXCEPTION(Platform::Haptics::HapticsError, linux->makeEngine());
    }
};

VANTREL_GUI_TEST_CLASS(HapticEngineTest)
#include "HapticEngineTest.moc"
