// The voice panel's model over the real engine and client against the emulator, with a recorder
// the test drives and every interval on a manual clock: the states it shows, what it does once a
// state has lasted a second, the level and time it publishes, the language it asks for, and that
// the microphone goes off with the panel however the panel goes.
#include "Vantrel/UI/Voice/VeliskViewModel.h"
#include "API/EmulatorClient.h"
#include "Support/Await.h"
#include "Support/TestMain.h"
#include "Support/VoicePanelWorld.h"

#include <QSignalSpy>
#include <QTest>

using namespace Vantrel;
using State = VeliskViewModel::State;
using Velisk::VeliskError;
using Velisk::VeliskState;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(Velisk::VeliskState)

namespace {

VeliskState engineError(VeliskError::Kind kind) {
    VeliskState state = VeliskState::of(VeliskState::Kind::error);
    state.error = VeliskError(kind);
    return state;
}

} // namespace

class VeliskViewModelTest : public QObject {
    Q_OBJECT

    APITestSupport::EmulatorClient emulator_;
    std::unique_ptr<TestSupport::VoicePanelWorld> world_;
    LocaleInfo locale_;

    std::unique_ptr<VeliskViewModel> open(bool errorOnly = false) {
        auto dependencies = VeliskViewModel::Dependencies::resolve(world_->container);
        dependencies.locale = [this] { return locale_; };
        auto model = std::make_unique<VeliskViewModel>(std::move(dependencies), errorOnly);
        TestSupport::drainEvents();
        return model;
    }
    void advance(std::chrono::milliseconds by) {
        world_->clock->advance(by);
        TestSupport::drainEvents();
    }
    int uploads() const { return int(emulator_.server->requests(QStringLiteral("transcribe")).size()); }
    // Opens a panel and waits until it listens.
    std::unique_ptr<VeliskViewModel> listening(bool errorOnly = false) {
        auto model = open(errorOnly);
        [&] { QTRY_COMPARE_WITH_TIMEOUT(model->state(), State::listening, TestSupport::eventWaitMs); }();
        return model;
    }
    QString engineLanguage() {
        auto model = listening();
        model->finishListening();
        [&] { QTRY_COMPARE_WITH_TIMEOUT(uploads(), 1, TestSupport::eventWaitMs); }();
        const QByteArray body = emulator_.server->requests(QStringLiteral("transcribe")).first().body;
        const QByteArray marker = "name=\"language\"\r\n\r\n";
        const auto at = body.indexOf(marker);
        if (at < 0)
            return QStringLiteral("none");
        const auto start = at + marker.size();
        return QString::fromUtf8(body.mid(start, body.indexOf("\r\n", start) - start));
    }

private slots:
    void init() {
        emulator_.start();
        world_ = std::make_unique<TestSupport::VoicePanelWorld>(emulator_.client(), emulator_.settings);
        world_->path->report(Platform::Device::NetworkPathStatus::satisfied);
    }
    void cleanup() {
        world_.reset();
        emulator_.stop();
    }

    void theEnginesStatesAsThePanelShowsThem_data() {
        QTest::addColumn<VeliskState>("engine");
        QTest::addColumn<State>("panel");
        QTest::newRow("idle") << VeliskState::of(VeliskState::Kind::idle) << State::idle;
        QTest::newRow("preparing") << VeliskState::of(VeliskState::Kind::preparing) << State::idle;
        QTest::newRow("listening") << VeliskState::of(VeliskState::Kind::listening) << State::listening;
        QTest::newRow("transcribing")
            << VeliskState::of(VeliskState::Kind::transcribing) << State::transcribing;
        QTest::newRow("done") << VeliskState::of(VeliskState::Kind::done) << State::done;
        QTest::newRow("upload failed")
            << engineError(VeliskError::Kind::transcriptionAPIError) << State::retryableError;
        QTest::newRow("cannot start") << engineError(VeliskError::Kind::recordingCannotStart) << State::error;
        QTest::newRow("no recording") << engineError(VeliskError::Kind::missingRecording) << State::error;
        QTest::newRow("too short") << engineError(VeliskError::Kind::recordingTooShort) << State::error;
        QTest::newRow("cancelled") << engineError(VeliskError::Kind::transcriptionCancelled) << State::error;
        QTest::newRow("no microphone")
            << engineError(VeliskError::Kind::microphoneAccessNotGranted) << State::settingsError;
    }
    void theEnginesStatesAsThePanelShowsThem() {
        QFETCH(VeliskState, engine);
        QFETCH(State, panel);
        QCOMPARE(VeliskViewModel::stateFor(engine), panel);
    }

    // Offline at the start: no recording, and the alert's text once the state has lasted a second.
    void withoutAConnectionItNeverRecords() {
        world_->path->report(Platform::Device::NetworkPathStatus::unsatisfied);
        auto model = open(true);
        QCOMPARE(model->state(), State::noInternet);
        QCOMPARE(model->errorDescription(), QStringLiteral("An internet connection is required."));
        advance(999ms);
        QVERIFY(!model->showError());
        advance(1ms);
        QVERIFY(model->showError());
        QCOMPARE(model->errorToShow(), QStringLiteral("An internet connection is required."));
        QCOMPARE(world_->recorder->starts, 0);
        QVERIFY(!world_->lines->lines().contains(QStringLiteral("debug: Starting to listen")));
        // Dismissing the alert keeps its message.
        model->setShowError(false);
        QCOMPARE(model->errorToShow(), QStringLiteral("An internet connection is required."));
    }

    // The other states let it start: a path that may lead to the internet, or none known yet.
    void anUncertainConnectionStillRecords_data() {
        QTest::addColumn<Platform::Device::NetworkPathStatus>("path");
        QTest::newRow("may be available") << Platform::Device::NetworkPathStatus::requiresConnection;
        QTest::newRow("unknown") << Platform::Device::NetworkPathStatus::unknown;
    }
    void anUncertainConnectionStillRecords() {
        QFETCH(Platform::Device::NetworkPathStatus, path);
        world_->path->report(path);
        auto model = listening();
        QCOMPARE(world_->recorder->starts, 1);
    }

    // The transcript is published with done; a second later the panel asks to close, once.
    void doneClosesOnceAfterASecond() {
        auto model = listening();
        QSignalSpy states(model.get(), &VoicePanel::stateChanged);
        QSignalSpy closed(model.get(), &VoicePanel::closed);
        model->finishListening();
        QTRY_COMPARE_WITH_TIMEOUT(model->state(), State::done, TestSupport::eventWaitMs);
        QVERIFY(!model->transcript().isEmpty());
        QCOMPARE(states.last().at(1).toString(), model->transcript());
        advance(999ms);
        QCOMPARE(closed.size(), 0);
        advance(1ms);
        QCOMPARE(closed.size(), 1);
        model->cancel();
        advance(2s);
        QCOMPARE(closed.size(), 1);
        QCOMPARE(world_->recorder->starts, 1);
    }

    // Quick successions do not count: only a state that lasts a full second is acted on.
    void aStateFollowedWithinASecondIsNotActedOn() {
        emulator_.server->setFault(QStringLiteral("transcribe"),
                                   APITestSupport::fault([](Emulator::Fault &f) {
                                       f.status = 503;
                                       f.times = 1;
                                   }));
        auto model = listening();
        model->finishListening();
        QTRY_COMPARE_WITH_TIMEOUT(model->state(), State::retryableError, TestSupport::eventWaitMs);
        advance(900ms);
        QVERIFY(!model->showError());
        // Retrying before the alert came: the alert never comes, and done closes.
        model->retryTranscription();
        QTRY_COMPARE_WITH_TIMEOUT(model->state(), State::done, TestSupport::eventWaitMs);
        QSignalSpy closed(model.get(), &VoicePanel::closed);
        advance(1s);
        QVERIFY(!model->showError());
        QCOMPARE(closed.size(), 1);
        QCOMPARE(uploads(), 2);
    }

    // A failed upload raises the alert with the error's text; its Retry sends the same take again.
    void aFailedUploadRaisesTheAlertAndRetrySendsItAgain() {
        emulator_.server->setFault(QStringLiteral("transcribe"),
                                   APITestSupport::fault([](Emulator::Fault &f) {
                                       f.status = 503;
                                       f.times = 1;
                                   }));
        auto model = listening(true);
        model->finishListening();
        QTRY_COMPARE_WITH_TIMEOUT(model->state(), State::retryableError, TestSupport::eventWaitMs);
        advance(1s);
        QVERIFY(model->showError());
        QCOMPARE(model->errorToShow(), model->errorDescription());
        model->retryTranscription();
        QTRY_COMPARE_WITH_TIMEOUT(model->state(), State::done, TestSupport::eventWaitMs);
        QCOMPARE(uploads(), 2);
        QCOMPARE(world_->recorder->starts, 1);
    }

    // Other errors stay on the full panel (with their buttons); in error-only mode they close it.
    void errorsCloseOnlyTheErrorOnlyPanel_data() {
        QTest::addColumn<bool>("errorOnly");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<State>("state");
        for (const bool errorOnly : {false, true}) {
            const char *mode = errorOnly ? "error-only" : "full";
            QTest::addRow("%s, too short", mode) << errorOnly << "too short" << State::error;
            QTest::addRow("%s, no microphone", mode) << errorOnly << "no microphone" << State::settingsError;
        }
    }
    void errorsCloseOnlyTheErrorOnlyPanel() {
        QFETCH(bool, errorOnly);
        QFETCH(QString, failure);
        QFETCH(State, state);
        world_->recorder->permissionDenied = failure == u"no microphone";
        world_->recorder->duration = 1.0;
        auto model = open(errorOnly);
        QSignalSpy closed(model.get(), &VoicePanel::closed);
        if (failure == u"too short") {
            QTRY_COMPARE_WITH_TIMEOUT(model->state(), State::listening, TestSupport::eventWaitMs);
            model->finishListening();
        }
        QTRY_COMPARE_WITH_TIMEOUT(model->state(), state, TestSupport::eventWaitMs);
        advance(1s);
        QCOMPARE(closed.size(), errorOnly ? 1 : 0);
        QVERIFY(!model->showError());
        QCOMPARE(uploads(), 0);
    }

    // The alert's Retry when there is nothing to retry: without a connection it starts afresh; with
    // no recording it is logged and, the alert being gone, the dictation ends.
    void retryWithNothingToSendStartsAfreshOrCloses() {
        world_->path->report(Platform::Device::NetworkPathStatus::unsatisfied);
        auto offline = open(true);
        advance(1s);
        world_->path->report(Platform::Device::NetworkPathStatus::satisfied);
        offline->setShowError(false);
        offline->retryTranscription();
        QTRY_COMPARE_WITH_TIMEOUT(offline->state(), State::listening, TestSupport::eventWaitMs);
        QCOMPARE(world_->recorder->starts, 1);
        offline.reset();
        TestSupport::drainEvents();

        world_->recorder->permissionDenied = true;
        auto denied = open(true);
        QTRY_COMPARE_WITH_TIMEOUT(denied->state(), State::settingsError, TestSupport::eventWaitMs);
        QSignalSpy closed(denied.get(), &VoicePanel::closed);
        denied->retryTranscription();
        QTRY_COMPARE_WITH_TIMEOUT(closed.size(), 1, TestSupport::eventWaitMs);
        QVERIFY(world_->lines->lines().contains(QStringLiteral("error: Retry transcription failed")));
    }

    // The language the engine is asked for: the stored choice, the device's language when none was
    // ever stored, none for automatic detection or while the remote switch turns the choice off.
    void theLanguageFollowsTheChoiceAndTheRemoteSwitch_data() {
        QTest::addColumn<QString>("stored"); // empty: never chosen
        QTest::addColumn<bool>("selectionDisabled");
        QTest::addColumn<QString>("sent");
        QTest::newRow("chosen") << "sv" << false << "sv";
        QTest::newRow("chosen, switched off") << "sv" << true << "none";
        QTest::newRow("automatic") << "auto" << false << "none";
        QTest::newRow("never chosen, en_SG") << "" << false << "en";
        QTest::newRow("never chosen, en_SG, switched off") << "" << true << "none";
    }
    void theLanguageFollowsTheChoiceAndTheRemoteSwitch() {
        QFETCH(QString, stored);
        QFETCH(bool, selectionDisabled);
        QFETCH(QString, sent);
        emulator_.settings->setVeliskLanguageCode(stored.isEmpty() ? std::nullopt : std::optional(stored));
        if (selectionDisabled)
            world_->remoteFlags->setLocalOverride(
                true, Flagpole::RemoteFeatureFlagKey::disableVeliskLanguageSelection);
        locale_ = LocaleInfo{QStringLiteral("en_SG"), QStringLiteral("en")};
        QCOMPARE(engineLanguage(), sent);
    }

    // The level: each decibel value becomes an amplitude, smoothed with 0.85 in single precision.
    void theLevelIsSmoothed() {
        auto model = listening();
        world_->recorder->power.set(0); // full scale: amplitude 1
        TestSupport::drainEvents();
        QCOMPARE(model->normalizedPower(), 0.14999998f);
        world_->recorder->power.set(0);
        TestSupport::drainEvents();
        QCOMPARE(model->normalizedPower(), 0.14999998f * 0.85f + 0.14999998f);
        world_->recorder->power.set(-std::numeric_limits<float>::infinity()); // silence
        TestSupport::drainEvents();
        QCOMPARE(model->normalizedPower(), (0.14999998f * 0.85f + 0.14999998f) * 0.85f);
    }

    // A hundred levels a second for two seconds: every one is smoothed, the circle follows at most
    // twenty a second.
    void theCircleFollowsAtMostTwentyLevelsASecond() {
        auto model = listening();
        advance(1s);
        QSignalSpy smoothed(model.get(), &VeliskViewModel::normalizedPowerChanged);
        QSignalSpy throttled(model.get(), &VeliskViewModel::throttledPowerChanged);
        for (int i = 0; i < 200; ++i) {
            world_->recorder->power.set(i % 2 ? -10.0f : -30.0f);
            advance(10ms);
        }
        QCOMPARE(smoothed.size(), 200);
        QVERIFY2(throttled.size() <= 41, qPrintable(QString::number(throttled.size())));
        QVERIFY(throttled.size() >= 39);
        // The last level reaches the circle at the end of its interval.
        advance(VeliskViewModel::levelInterval);
        QCOMPARE(model->throttledPower(), model->normalizedPower());
    }

    // The time: the recorder's first value is the last take's; later ones show as text.
    void theTimeShowsFromTheSecondValue() {
        world_->recorder->time.set(42);
        auto model = listening();
        QCOMPARE(model->recordingTimestamp(), QStringLiteral("0:00"));
        world_->recorder->time.set(3.4);
        TestSupport::drainEvents();
        QCOMPARE(model->recordingTimestamp(), QStringLiteral("0:03"));
        // Finishing freezes it.
        model->finishListening();
        world_->recorder->time.set(9);
        TestSupport::drainEvents();
        QCOMPARE(model->recordingTimestamp(), QStringLiteral("0:03"));
    }

    // A take that ended by itself (an interruption) and a new recording: the time starts at 0:00
    // again and each level is smoothed once, not once per recording.
    void aNewRecordingBindsTheRecorderOnce() {
        auto model = listening();
        world_->recorder->time.set(5);
        TestSupport::drainEvents();
        world_->services.interruptions->post(
            Platform::Audio::AudioInterruption{Platform::Audio::AudioInterruption::began});
        QTRY_VERIFY_WITH_TIMEOUT(model->state() != State::listening, TestSupport::eventWaitMs);
        model->startNewRecording();
        QTRY_COMPARE_WITH_TIMEOUT(model->state(), State::listening, TestSupport::eventWaitMs);
        QCOMPARE(model->recordingTimestamp(), QStringLiteral("0:00"));
        // The level the recorder holds reaches a new subscriber first.
        TestSupport::drainEvents();
        QSignalSpy smoothed(model.get(), &VeliskViewModel::normalizedPowerChanged);
        world_->recorder->power.set(-20);
        TestSupport::drainEvents();
        QCOMPARE(smoothed.size(), 1);
        QCOMPARE(world_->recorder->starts, 2);
    }

    // However the panel goes while it records or converts, the engine is cancelled and the
    // microphone goes off; a panel deleted late does not cancel the next one's dictation.
    void thePanelGoingAwayStopsItsDictation_data() {
        QTest::addColumn<QString>("road");
        QTest::newRow("dismissed") << "dismissed";
        QTest::newRow("destroyed") << "destroyed";
    }
    void thePanelGoingAwayStopsItsDictation() {
        QFETCH(QString, road);
        auto model = listening();
        if (road == u"dismissed")
            model->dismiss();
        else
            model.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!world_->recorder->isRecording(), TestSupport::eventWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(world_->engine->state().kind, VeliskState::Kind::error,
                                  TestSupport::eventWaitMs);
        QCOMPARE(world_->engine->state().error->kind(), VeliskError::Kind::transcriptionCancelled);
        if (!model)
            return;
        auto next = listening();
        model.reset();
        TestSupport::drainEvents();
        QCOMPARE(next->state(), State::listening);
        QVERIFY(world_->recorder->isRecording());
    }

    // The microphone question and a platform recorder that takes a while to hear its input keep the
    // panel idle; a tap meanwhile is no finish (nothing listens yet), and once the question is
    // allowed or the input heard, the panel listens by itself.
    void aStartThatWaitsIgnoresATapThenListensByItself_data() {
        QTest::addColumn<bool>("newRecording");
        QTest::newRow("after Allow") << false;
        QTest::newRow("after Start new recording") << true;
    }
    void aStartThatWaitsIgnoresATapThenListensByItself() {
        QFETCH(bool, newRecording);
        // The real recorder over the platform's fakes, whose start the test holds.
        VeliskTest::VoiceServices &services = world_->services;
        const auto recorder = Platform::makeService<Velisk::SimpleRecorder>(
            Velisk::SimpleRecorder::Dependencies::resolve(world_->container));
        world_->container.override(Velisk::recorderKey, recorder);
        world_->engine =
            Platform::makeService<Velisk::Velisk>(Velisk::Velisk::Dependencies::resolve(world_->container));
        world_->container.override(Velisk::veliskKey, world_->engine);
        services.storedPermission = newRecording ? std::optional(QStringLiteral("granted")) : std::nullopt;
        services.prompt->hold = true;

        auto model = open();
        if (newRecording) {
            QTRY_COMPARE_WITH_TIMEOUT(model->state(), State::listening, TestSupport::eventWaitMs);
            model->finishListening(); // a take of no length: too short
            QTRY_COMPARE_WITH_TIMEOUT(model->state(), State::error, TestSupport::eventWaitMs);
            services.recorders.holdStart = true;
            model->startNewRecording();
            QTRY_COMPARE_WITH_TIMEOUT(int(services.recorders.made.size()), 2, TestSupport::eventWaitMs);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(services.prompt->asked, 1, TestSupport::eventWaitMs);
        }
        TestSupport::drainEvents();
        QCOMPARE(model->state(), State::idle);
        model->finishListening();
        TestSupport::drainEvents();
        QCOMPARE(model->state(), State::idle);

        if (newRecording)
            services.recorders.made.back()->letStart();
        else
            services.prompt->answerNow(true);
        QTRY_COMPARE_WITH_TIMEOUT(model->state(), State::listening, TestSupport::eventWaitMs);
        const auto &take = services.recorders.made.back();
        QVERIFY(take->recording);
        QCOMPARE(take->stopCalls, 0);
        QCOMPARE(services.prompt->asked, newRecording ? 0 : 1);
        // It stays listening: the tap that came while it waited was not kept for later.
        advance(VeliskViewModel::settleDelay);
        QCOMPARE(model->state(), State::listening);
        QVERIFY(take->recording);
    }

    // Finished dictations are left alone when the panel goes: nothing to cancel.
    void aFinishedDictationIsNotCancelledAgain() {
        auto model = listening();
        model->finishListening();
        QTRY_COMPARE_WITH_TIMEOUT(model->state(), State::done, TestSupport::eventWaitMs);
        model.reset();
        TestSupport::drainEvents();
        QCOMPARE(world_->engine->state().kind, VeliskState::Kind::done);
    }
};

VANTREL_TEST_CLASS(VeliskViewModelTest)
#include "VeliskViewModelTest.moc"
