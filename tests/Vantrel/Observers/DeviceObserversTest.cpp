/*
 * Drives the three device observers through fakes and checks the states they publish. A test
 * changes a fake source or moves the manual clock, the observer turns that into a state, and a
 * recorder subscribed to the state keeps what arrives. Some deliveries come through the event
 * loop, so the tests wait for an expected number of values, and where nothing may arrive they run
 * the loop once before counting. The network and keyboard observers follow their source only after
 * start(), while the power observer works from construction.
 */
#include "ScriptedFlags.h"
#include "Vantrel/Observers/KeyboardStateObserver.h"
#include "Vantrel/Observers/NetworkStateObserver.h"
#include "Vantrel/Observers/PowerStateObserver.h"

#include "Platform/Device/FakeDevice.h"
#include "Support/Await.h"
#include "Support/TestMain.h"

using namespace std::chrono_literals;
using namespace Vantrel;
using Platform::Device::FakeInputModeSource;
using Platform::Device::FakeNetworkPathMonitor;
using Platform::Device::FakePowerSource;
using Platform::Device::NetworkPathStatus;
using Platform::Device::PowerReading;
using TestSupport::runUntil;

namespace {

// Every value a published state delivers, its current one first.
template <typename T>
struct Recorder {
    // The sink captures this, so a recorder has to stay where it was made for as long as it is
    // subscribed.
    explicit Recorder(const Platform::Published<T> &published)
        : subscription(
              published.publisher().subscribeSink([this](const T &value) { values.append(value); })) {}
    // Declared before the subscription, so the list exists before the first value can arrive and
    // outlives the last one.
    QList<T> values;
    Platform::Subscription subscription;
};

// A level of nullopt stands for a charge the device cannot tell, which is different from 0.0, an
// empty battery.
PowerReading reading(std::optional<float> level, bool lowPowerMode = false) {
    return PowerReading{level, lowPowerMode};
}

} // namespace

// The class is declared in a .cpp file, so its .moc is included at the end. Qt Test runs each
// private slot as a test and feeds it the rows of the slot with the same name plus _data.
class DeviceObserversTest : public QObject {
    Q_OBJECT

private slots:
    void pathReportsMapToTheNetworkState_data() {
        QTest::addColumn<NetworkPathStatus>("path");
        QTest::addColumn<NetworkState>("state");
        QTest::newRow("satisfied") << NetworkPathStatus::satisfied << NetworkState::available;
        QTest::newRow("requires connection")
            << NetworkPathStatus::requiresConnection << NetworkState::maybeAvailable;
        QTest::newRow("unsatisfied") << NetworkPathStatus::unsatisfied << NetworkState::unavailable;
        QTest::newRow("unknown") << NetworkPathStatus::unknown << NetworkState::unknown;
    }
    void pathReportsMapToTheNetworkState() {
        QFETCH(NetworkPathStatus, path);
        QFETCH(NetworkState, state);
        auto monitor = std::make_shared<FakeNetworkPathMonitor>();
        NetworkStateObserver observer(monitor);
        observer.start();
        // A different status first, so that the row's value is a change.
        monitor->report(path == NetworkPathStatus::satisfied ? NetworkPathStatus::unsatisfied
                                                             : NetworkPathStatus::satisfied);
        // The "unknown" row shows why two reports are needed: the observer starts at unknown, so a
        // single report of unknown would pass even if reports were ignored. Here the state goes to
        // available first and has to come back.
        monitor->report(path);
        // Read without running the event loop: the state has to be up to date as soon as report()
        // returns.
        QCOMPARE(observer.state().get(), state);
    }

    void theMonitorWaitsForStartAndStartsOnce() {
        auto monitor = std::make_shared<FakeNetworkPathMonitor>();
        NetworkStateObserver observer(monitor);
        // Reported before start(), so it must neither start the monitor nor move the state away
        // from unknown.
        monitor->report(NetworkPathStatus::satisfied);
        QCOMPARE(monitor->starts, 0);
        QCOMPARE(observer.state().get(), NetworkState::unknown);
        observer.start();
        observer.start();
        QCOMPARE(monitor->starts, 1);
        // Subscribed after both starts, so its first value is the unknown that the early report
        // left in place.
        Recorder<NetworkState> recorder(observer.state());
        monitor->report(NetworkPathStatus::unsatisfied);
        // The observer does not filter repeats: unknown plus two equal reports makes three values.
        monitor->report(NetworkPathStatus::unsatisfied);
        QVERIFY(runUntil([&] { return recorder.values.size() == 3; }, TestSupport::eventWaitMs));
        QCOMPARE(recorder.values, (QList<NetworkState>{NetworkState::unknown, NetworkState::unavailable,
                                                       NetworkState::unavailable}));
    }

    // A charge the device cannot tell is not low; the power-saving mode wins over any charge.
    void powerRule_data() {
        QTest::addColumn<PowerReading>("reading");
        QTest::addColumn<PowerState>("state");
        // The limit itself counts as low. The level and the limit are the same float, so the
        // comparison is exact.
        QTest::newRow("0.2 is low") << reading(0.2f) << PowerState::conservative;
        QTest::newRow("0.21 is not") << reading(0.21f) << PowerState::nominal;
        // Zero is a known level. A rule that took it for a missing one would answer nominal, as in
        // the "unknown level" row.
        QTest::newRow("empty") << reading(0.0f) << PowerState::conservative;
        QTest::newRow("full") << reading(1.0f) << PowerState::nominal;
        QTest::newRow("low power, full") << reading(1.0f, true) << PowerState::conservative;
        QTest::newRow("unknown level") << reading(std::nullopt) << PowerState::nominal;
        QTest::newRow("unknown level, low power") << reading(std::nullopt, true) << PowerState::conservative;
    }
    void powerRule() {
        // This local hides the reading() helper for the rest of the method.
        QFETCH(PowerReading, reading);
        QFETCH(PowerState, state);
        QCOMPARE(powerStateFor(reading, 0.2f), state);
        // The observer applies the same rule when it is made.
        PowerStateObserver observer(std::make_shared<FakePowerSource>(reading),
                                    std::make_shared<Platform::ManualClock>());
        // The constructor is given no limit, so the rows 0.2 and 0.21 also pin the observer's own:
        // the first must be low and the second not.
        QCOMPARE(observer.state().get(), state);
    }

    void powerFollowsTheSourceAndEveryTenSeconds() {
        // Full charge with the power-saving mode on, so the first value is conservative because of
        // the mode alone.
        auto source = std::make_shared<FakePowerSource>(reading(1.0f, true));
        auto clock = std::make_shared<Platform::ManualClock>();
        PowerStateObserver observer(source, clock);
        Recorder<PowerState> recorder(observer.state());
        QVERIFY(runUntil([&] { return recorder.values.size() == 1; }, TestSupport::eventWaitMs));
        QCOMPARE(recorder.values.last(), PowerState::conservative);

        // The mode is off again by default and 0.5 lies above the limit, so the signal alone
        // brings nominal, without any clock step.
        source->set(reading(0.5f));
        QVERIFY(runUntil([&] { return recorder.values.size() == 2; }, TestSupport::eventWaitMs));
        QCOMPARE(recorder.values.last(), PowerState::nominal);

        // The battery drains without a signal: the next tick finds it low.
        source->setQuietly(reading(0.1f));
        clock->advance(9s);
        // Gives a tick that came too early the chance to be delivered before the count is checked.
        QCoreApplication::processEvents();
        QCOMPARE(recorder.values.size(), 2);
        // 9 s and 1 s make the full interval of 10 s.
        clock->advance(1s);
        QVERIFY(runUntil([&] { return recorder.values.size() == 3; }, TestSupport::eventWaitMs));
        QCOMPARE(recorder.values.last(), PowerState::conservative);
        // Every tick publishes, also an unchanged state.
        clock->advance(10s);
        QVERIFY(runUntil([&] { return recorder.values.size() == 4; }, TestSupport::eventWaitMs));
        QCOMPARE(recorder.values.last(), PowerState::conservative);
    }

    void keyboardFollowsTheInputModesDirection() {
        auto flags = std::make_shared<ObserverTest::ScriptedRemoteFlags>();
        auto inputModes = std::make_shared<FakeInputModeSource>();
        KeyboardStateObserver observer(ObserverTest::remoteFlagManager(flags), inputModes);
        // Subscribed before start(), so the count begins with the initial value: one value plus
        // four switches to a language gives the 5 checked at the end.
        Recorder<KeyboardState> recorder(observer.state());
        observer.start();
        // Needs at least one recorded value, so it is called only after a wait for the count.
        const auto direction = [&] { return recorder.values.last().languageDirection; };

        inputModes->switchTo(QLocale(QLocale::Arabic));
        QVERIFY(runUntil([&] { return recorder.values.size() == 2; }, TestSupport::eventWaitMs));
        QCOMPARE(direction(), LanguageDirection::rightToLeft);
        // Arabic to Hebrew leaves the direction as it was, yet a third value is expected: each
        // switch with a language publishes.
        inputModes->switchTo(QLocale(QLocale::Hebrew));
        QVERIFY(runUntil([&] { return recorder.values.size() == 3; }, TestSupport::eventWaitMs));
        QCOMPARE(direction(), LanguageDirection::rightToLeft);
        inputModes->switchTo(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(runUntil([&] { return recorder.values.size() == 4; }, TestSupport::eventWaitMs));
        QCOMPARE(direction(), LanguageDirection::leftToRight);
        // The same mode twice publishes twice; the composer drops the repeat.
        inputModes->switchTo(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(runUntil([&] { return recorder.values.size() == 5; }, TestSupport::eventWaitMs));
        // A mode without a language keeps the last direction.
        inputModes->switchTo(std::nullopt);
        // Without this turn, a value published by mistake could still be queued when the count is
        // compared.
        QCoreApplication::processEvents();
        QCOMPARE(recorder.values.size(), 5);
        QCOMPARE(observer.state().get().languageDirection, LanguageDirection::leftToRight);
    }

    void theRemoteSwitchKeepsTheKeyboardUnknown() {
        auto flags = std::make_shared<ObserverTest::ScriptedRemoteFlags>();
        // The scripted source answers true for the keys in this set, so this turns the switch on
        // before the observer starts.
        flags->on.insert(Flagpole::RemoteFeatureFlagKey::disableKeyboardRTLDetection);
        auto inputModes = std::make_shared<FakeInputModeSource>();
        KeyboardStateObserver observer(ObserverTest::remoteFlagManager(flags), inputModes);
        observer.start();
        // Turning the switch off later changes nothing: it is read at start only.
        flags->on.clear();
        inputModes->switchTo(QLocale(QLocale::Arabic));
        Recorder<KeyboardState> recorder(observer.state());
        QCoreApplication::processEvents();
        // The recorder came after the switch to Arabic, so it sees just the current value, which
        // must still be unknown.
        QCOMPARE(recorder.values.size(), 1);
        QCOMPARE(observer.state().get().languageDirection, LanguageDirection::unknown);
    }
};

VANTREL_TEST_CLASS(DeviceObserversTest)
#include "DeviceObserversTest.moc"
