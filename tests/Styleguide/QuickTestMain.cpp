// The runner of the design system's QML tests (qml/tst_*.qml). The fixture singleton (import
// StyleguideTest) gives the tests a manual clock for the async buttons, segmented-control supports
// over the real haptic engine on a recording backend, in the two sizes, and the messages of the log
// records the components hand to the process's logging.
#include "Logging/LoggingSystem.h"
#include "Platform/Async/Clock.h"
#include "Platform/Device/FakeDevice.h"
#include "Platform/Haptics/RecordingHapticsBackend.h"
#include "Settings/UserDefaultsSettings.h"
#include "Styleguide/AsyncButtonModel.h"
#include "Styleguide/SegmentedControlSupport.h"
#include "Support/TestMain.h"
#include "Vantrel/Haptics/HapticEngine.h"

#include <QQmlEngine>
#include <QTemporaryDir>

#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>
#include <mutex>

Q_IMPORT_QML_PLUGIN(StyleguidePlugin)

namespace {

// The messages of the log records handed to the shared logging, from any thread.
struct LogMessages {
    std::mutex mutex;
    QStringList messages;
};

class Fixture final : public QObject {
    Q_OBJECT
    Q_PROPERTY(Styleguide::SegmentedControlSupport *segmentedControl READ segmentedControl CONSTANT)
    Q_PROPERTY(
        Styleguide::SegmentedControlSupport *compactSegmentedControl READ compactSegmentedControl CONSTANT)

public:
    explicit Fixture(std::shared_ptr<LogMessages> logs)
        : logs_(std::move(logs)) {
        Vantrel::HapticEngine::Dependencies d;
        d.backend = backend_;
        d.powerStateObserver = std::make_shared<Vantrel::PowerStateObserver>(
            std::make_shared<Platform::Device::FakePowerSource>(), clock_);
        d.settings = settings(QStringLiteral("regular"));
        d.asyncEngineDisabled = [] { return true; };
        d.applicationActive = [] { return true; };
        const auto engine = std::make_shared<Vantrel::HapticEngine>(d);
        regular_ = new Styleguide::SegmentedControlSupport(engine, d.settings, this);
        const auto compactSettings = settings(QStringLiteral("compact"));
        compactSettings->setExperimentalInterfaceEnabled(true);
        compact_ = new Styleguide::SegmentedControlSupport(engine, compactSettings, this);
    }

    Styleguide::SegmentedControlSupport *segmentedControl() const { return regular_; }
    Styleguide::SegmentedControlSupport *compactSegmentedControl() const { return compact_; }

    // Moves the async buttons' time on; due waits resume on later turns of the event loop.
    // The clock of the components, which the tests advance.
    const std::shared_ptr<Platform::ManualClock> &clock() const { return clock_; }
    Q_INVOKABLE void advance(int milliseconds) { clock_->advance(std::chrono::milliseconds(milliseconds)); }
    // What the haptic hardware was asked to do since the last clear.
    Q_INVOKABLE QStringList haptics() const { return backend_->calls(); }
    Q_INVOKABLE void clearHaptics() { backend_->clear(); }
    // The messages logged since the last clear, oldest first.
    Q_INVOKABLE QStringList logMessages() const {
        std::lock_guard lock(logs_->mutex);
        return logs_->messages;
    }
    Q_INVOKABLE void clearLogMessages() {
        std::lock_guard lock(logs_->mutex);
        logs_->messages.clear();
    }

private:
    std::shared_ptr<Settings::UserDefaultsSettings> settings(const QString &suite) {
        return std::make_shared<Settings::UserDefaultsSettings>(
            std::make_shared<Platform::KeyValueStore>(suite, folder_.path()), *clock_);
    }

    std::shared_ptr<LogMessages> logs_;
    QTemporaryDir folder_;
    std::shared_ptr<Platform::ManualClock> clock_ = std::make_shared<Platform::ManualClock>();
    std::shared_ptr<Platform::Haptics::RecordingHapticsBackend> backend_ =
        std::make_shared<Platform::Haptics::RecordingHapticsBackend>();
    Styleguide::SegmentedControlSupport *regular_;
    Styleguide::SegmentedControlSupport *compact_;
};

} // namespace

class Setup : public QObject {
    Q_OBJECT

public:
    // Before the application object: a private home for the preferences.
    Setup() { TestSupport::prepareEnvironment(); }

public slots:
    void applicationAvailable() {
        // The shared logging, set up by the test main, shows the fixture every record it is handed.
        auto logs = std::make_shared<LogMessages>();
        Logging::LoggingSystem::Options logging;
        logging.tap = [logs](Platform::Monitoring::RecordKind kind, const QJsonObject &record) {
            if (kind != Platform::Monitoring::RecordKind::log)
                return;
            std::lock_guard lock(logs->mutex);
            logs->messages.append(record.value(QStringLiteral("message")).toString());
        };
        Logging::LoggingSystem::configureShared(std::move(logging));
        TestSupport::prepareApplication();
        fixture_ = std::make_unique<Fixture>(std::move(logs));
        qmlRegisterSingletonInstance("StyleguideTest", 1, 0, "Fixture", fixture_.get());
    }
    void qmlEngineAvailable(QQmlEngine *engine) {
        Styleguide::AsyncButtonModel::provideClock(*engine, fixture_->clock());
    }
    // The fixture's tasks end on the turn after it goes, so that none waits on at the exit.
    void cleanupTestCase() {
        fixture_.reset();
        TestSupport::drainEvents();
    }

private:
    std::unique_ptr<Fixture> fixture_;
};

QUICK_TEST_MAIN_WITH_SETUP(StyleguideQuickTest, Setup)
#include "QuickTestMain.moc"
