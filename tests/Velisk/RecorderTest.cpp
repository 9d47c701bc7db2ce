// The recorder with a fake platform: the microphone permission, the recordings folder, the level as
// an amplitude, and takes that start, fail, stop and overtake one another.
#include "Platform/Audio/LevelMeter.h"
#include "Platform/Storage/AppFiles.h"
#include "Support/Await.h"
#include "Support/Errors.h"
#include "Support/TestMain.h"
#include "Velisk/RecorderTools.h"
#include "VoiceServices.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

using namespace Velisk;
using Platform::Audio::AudioRecorderError;
using Step = Platform::Audio::FakeAudioSession::Step;
using TestSupport::as;
using TestSupport::awaitTask;
using TestSupport::failureOf;

namespace {

using Steps = std::vector<Step>;
// The audio session steps of a start and of an end. The session has to be put in its category
// before it is activated, and the tests compare the order as well as the steps.
const Steps activated{Step::playAndRecord, Step::activate};
const Steps deactivated{Step::ambient, Step::deactivateNotifyingOthers};

// Lets an expected history be written as a sum: activated + deactivated is playAndRecord,
// activate, ambient, deactivateNotifyingOthers. The left side is taken by value, so the constants
// stay unchanged.
Steps operator+(Steps a, const Steps &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Works the path out independently of RecorderTools, so the folder test has something to compare
// with, and asking for it does not create the folder.
QString recordingsPath() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/recordings");
}

// Values a publisher delivered, in order.
template <typename T>
struct Collected {
    // Declared before the subscription, whose callback writes into it through this. An instance
    // must therefore stay in place while it is subscribed.
    std::vector<T> values;
    Platform::Subscription subscription;
    Collected(const Platform::Publisher<T> &publisher, QObject *context) {
        subscription = publisher.subscribe(context, [this](const T &value) { values.push_back(value); });
    }
};

} // namespace

// Lets a test data column hold an optional string. It stands before the class so that the type is
// declared before addColumn and QFETCH use it.
Q_DECLARE_METATYPE(std::optional<QString>)

class RecorderTest : public QObject {
    Q_OBJECT

    std::unique_ptr<VeliskTest::VoiceServices> services_;
    std::unique_ptr<Platform::Container> container_;
    // Owned here alone and not placed in the container, so that a reset really destroys the
    // recorder; the last test depends on that.
    std::unique_ptr<SimpleRecorder> recorder_;

    void makeRecorder() {
        recorder_ = std::make_unique<SimpleRecorder>(SimpleRecorder::Dependencies::resolve(*container_));
    }

private slots:
    // The fakes must be registered before the recorder is made, because it resolves its
    // dependencies from the container. A test can still change the fakes' settings afterwards,
    // since they are read when a take starts.
    void init() {
        services_ = std::make_unique<VeliskTest::VoiceServices>();
        container_ = std::make_unique<Platform::Container>();
        services_->registerIn(*container_);
        makeRecorder();
    }
    // The recorder goes first, while the fakes it uses still exist. The folder is removed after
    // that, so each test begins without recordings.
    void cleanup() {
        recorder_.reset();
        container_.reset();
        services_.reset();
        QDir(recordingsPath()).removeRecursively();
    }

    // The amplitude is 10 to the power of decibels / 20: -20 dB gives 0.1 and -40 dB gives 0.01.
    // Values above full scale pass through, so +6 dB gives about 1.995. Anything that is not
    // finite becomes 0, positive infinity included.
    void theLevelBecomesAnAmplitude_data() {
        QTest::addColumn<float>("decibels");
        QTest::addColumn<float>("amplitude");
        QTest::newRow("full scale") << 0.0f << 1.0f;
        QTest::newRow("-20 dB") << -20.0f << 0.1f;
        QTest::newRow("-40 dB") << -40.0f << 0.01f;
        QTest::newRow("+6 dB is not clamped") << 6.0f << 1.9952623f;
        QTest::newRow("silence") << -std::numeric_limits<float>::infinity() << 0.0f;
        QTest::newRow("+inf") << std::numeric_limits<float>::infinity() << 0.0f;
        QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << 0.0f;
    }
    void theLevelBecomesAnAmplitude() {
        QFETCH(float, decibels);
        QFETCH(float, amplitude);
        // A result that is not a number fails here too, because every comparison with it is false.
        QVERIFY(std::abs(RecorderTools::normalizedPower(decibels) - amplitude) < 1e-5f);
    }

    // 10 ms at 16 kHz: the block the level of one tick is taken from.
    void theMeterTakesTheRmsOfABlock_data() {
        QTest::addColumn<std::vector<float>>("block");
        QTest::addColumn<float>("decibels");
        // At 500 Hz and 16000 samples a second one period is 32 samples, so 160 samples hold
        // exactly 5 periods and the RMS is not skewed by a partial one.
        std::vector<float> sine(160), halfSquare(160);
        for (int i = 0; i < 160; ++i) {
            sine[i] = float(std::sin(2 * std::numbers::pi * 500 * i / 16000.0));
            halfSquare[i] = i % 2 ? 0.5f : -0.5f;
        }
        // A full sine has an RMS of 1/√2, and 20·log10(0.7071) is -3.0103 dB. The square wave has
        // an RMS equal to its height of 0.5, which gives -6.0206 dB.
        QTest::newRow("a full-scale sine") << sine << -3.0103f;
        QTest::newRow("a half-scale square") << halfSquare << -6.0206f;
        QTest::newRow("silence") << std::vector<float>(160, 0.0f) << -std::numeric_limits<float>::infinity();
        // An empty block has no mean to take; it must read as silence and not as the result of a
        // division by zero.
        QTest::newRow("no samples") << std::vector<float>() << -std::numeric_limits<float>::infinity();
    }
    void theMeterTakesTheRmsOfABlock() {
        QFETCH(std::vector<float>, block);
        QFETCH(float, decibels);
        std::vector<std::int16_t> pcm;
        // Converts to 16-bit samples: 0.5 becomes 16384. The sine's peak of 1.0 would become
        // 32768, one more than the type can hold, so it is clamped to 32767. The difference is far
        // below the tolerance of 0.01 dB.
        for (const float sample : block)
            pcm.push_back(std::int16_t(std::lround(std::clamp(sample * 32768.0f, -32768.0f, 32767.0f))));
        // The same block goes through the float and the 16-bit overload, and both must give the
        // same level within the tolerance.
        for (const float level : {Platform::Audio::levelInDecibels(std::span<const float>(block)),
                                  Platform::Audio::levelInDecibels(std::span<const std::int16_t>(pcm))}) {
            // Infinity minus infinity is not a number, so the tolerance check could never pass for
            // silence. It is compared directly, and must then also come out as amplitude 0.
            if (std::isinf(decibels)) {
                QCOMPARE(level, decibels);
                QCOMPARE(RecorderTools::normalizedPower(level), 0.0f);
            } else {
                QVERIFY2(std::abs(level - decibels) < 0.01f, qPrintable(QString::number(level)));
            }
        }
    }

    // Covers a stored answer, no answer yet, and a stored word that is not recognised. The log
    // lines are part of the expectation, because they show which path was taken.
    void thePermissionIsReadAndAskedOnce_data() {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("permitted");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<std::optional<QString>>("storedAfter");
        const std::optional<QString> granted = QStringLiteral("granted"), denied = QStringLiteral("denied");
        // In the two rows with a known stored answer the prompt is set to say the opposite, so
        // asking the user by mistake would turn the result round.
        QTest::newRow("granted") << granted << false << true
                                 << QStringList{"debug: Recording permissions granted"} << granted;
        QTest::newRow("denied") << denied << true << false
                                << QStringList{"debug: Recording permissions denied"} << denied;
        // After the prompt the answer is stored, and the check ends with the same line as if it
        // had been stored before. The last log line is therefore shared with the "granted" row.
        QTest::newRow("undetermined, allowed")
            << std::optional<QString>() << true << true
            << QStringList{"debug: Recording permissions undetermined",
                           "debug: Requesting recording permissions.", "debug: Permissions granted",
                           "debug: Recording permissions granted"}
            << granted;
        QTest::newRow("undetermined, refused")
            << std::optional<QString>() << false << false
            << QStringList{"debug: Recording permissions undetermined",
                           "debug: Requesting recording permissions.", "debug: Permissions not granted.",
                           "debug: Recording permissions denied"}
            << denied;
        // An unknown word counts as a refusal, but it is neither asked about nor overwritten: the
        // prompt would have allowed it, and the stored value stays "restricted".
        QTest::newRow("an answer this build does not know")
            << std::optional<QString>(QStringLiteral("restricted")) << true << false
            << QStringList{"error: Unknown permission state. Aborting."}
            << std::optional<QString>(QStringLiteral("restricted"));
    }
    void thePermissionIsReadAndAskedOnce() {
        QFETCH(std::optional<QString>, stored);
        QFETCH(bool, answer);
        QFETCH(bool, permitted);
        QFETCH(QStringList, lines);
        QFETCH(std::optional<QString>, storedAfter);
        services_->storedPermission = stored;
        services_->prompt->answer = answer;
        const auto permission = services_->permission();
        const Logging::Log log(services_->recorderLines);
        QCOMPARE(awaitTask(RecorderTools::checkIfRecordingPermitted(*permission, log)), permitted);
        QCOMPARE(services_->recorderLines->lines(), lines);
        QCOMPARE(services_->storedPermission, storedAfter);
        // Any stored value, the unknown one included, means no prompt. Without one the user is
        // asked exactly once.
        QCOMPARE(services_->prompt->asked, stored ? 0 : 1);
    }

    // The permission is checked before anything else in a start, so a refusal leaves no session
    // step to undo and no recorder made.
    void aRefusedStartTouchesNothing() {
        services_->storedPermission = QStringLiteral("denied");
        const auto failure = failureOf([&] { awaitTask(recorder_->startRecording()); });
        QCOMPARE(as<RecorderError>(failure)->kind(), RecorderError::Kind::recordingPermissionDenied);
        QVERIFY(services_->session->steps.empty());
        QVERIFY(services_->recorders.made.empty());
        QVERIFY(!recorder_->isRecording());
    }

    // Something may already stand at the path. A plain file is refused, and so is a link, even one
    // that leads to a real folder.
    void theRecordingsFolderIsPrivateAndOnlyAFolder_data() {
        QTest::addColumn<QString>("standing");
        QTest::newRow("nothing") << QString();
        QTest::newRow("a file") << QStringLiteral("file");
        QTest::newRow("a link to a folder") << QStringLiteral("link");
    }
    void theRecordingsFolderIsPrivateAndOnlyAFolder() {
        QFETCH(QString, standing);
        const QString path = recordingsPath();
        // Creates the parent folder only. The file or the link has to take the place of the
        // recordings folder itself.
        QDir().mkpath(QFileInfo(path).path());
        if (standing == u"file") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (standing == u"link") {
            QVERIFY(QDir().mkpath(path + QStringLiteral("-elsewhere")));
            QVERIFY(QFile::link(path + QStringLiteral("-elsewhere"), path));
        }
        if (!standing.isEmpty()) {
            QVERIFY(as<Platform::NotAFolderError>(failureOf([] { RecorderTools::recordingsFolder(); })));
            // A take that cannot get a file fails its start, and leaves the session as it was.
            QVERIFY(failureOf([&] { awaitTask(recorder_->startRecording()); }));
            // The session was activated before the file was asked for, so the failed start has to
            // put it back: both halves of the history appear.
            QCOMPARE(services_->session->steps, activated + deactivated);
            QVERIFY(!recorder_->isRecording());
            // Deletes the file, or the link without its target, which is removed on the next line.
            // Otherwise it would stand in the way of the tests that follow.
            QFile::remove(path);
            QDir(path + QStringLiteral("-elsewhere")).removeRecursively();
            return;
        }
        QCOMPARE(RecorderTools::recordingsFolder(), path);
        // The mask keeps the owner, user, group and other bits, so the comparison also proves that
        // group and others have no access. Qt reports the owner's rights a second time as those of
        // the current user, hence both sets.
        QCOMPARE(QFileInfo(path).permissions() & 0x7777, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                             QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                                             QFileDevice::WriteUser | QFileDevice::ExeUser);
    }

    // A stop without a take is allowed: it gives 0 seconds and no file. It still deactivates the
    // session, although nothing had activated it.
    void aStopOnAFreshRecorderGivesZero() {
        QCOMPARE(awaitTask(recorder_->stopRecording()), 0.0);
        QCOMPARE(recorder_->recordingURL(), std::nullopt);
        QVERIFY(!recorder_->isRecording());
        QCOMPARE(services_->session->steps, deactivated);
        QCOMPARE(recorder_->debugDescription(),
                 QStringLiteral("<Recorder: isRecording false, currentTime: 0.0, recordingURL: none>"));
    }

    void aTakeRecordsToANewFileAndStopsByItsOwnClock() {
        // Both are subscribed before the start, so they also see the values published before the
        // first tick. That is why the waits below look at the latest value and not at the first.
        Collected<double> times(recorder_->recordingTimePublisher(), this);
        Collected<float> levels(recorder_->averagePowerPublisher(), this);
        awaitTask(recorder_->startRecording());
        QVERIFY(recorder_->isRecording());
        QCOMPARE(services_->session->steps, activated);
        auto &take = services_->recorders.last();
        QCOMPARE(take.format.formatId, Platform::Audio::AudioFormat::mpeg4AAC);
        QCOMPARE(take.format.sampleRate, 16000.0);
        QCOMPARE(take.format.channels, 1);
        QCOMPARE(take.format.encoderQuality, 96);
        QCOMPARE(QFileInfo(take.filePath()).path(), recordingsPath());
        QVERIFY(take.filePath().endsWith(QStringLiteral(".m4a")));
        QVERIFY(take.metering);

        // The fake's clock and level are set by hand, and the recorder picks them up at its next
        // tick. The level is published in decibels, as -20, not as the amplitude 0.1.
        take.time = 1.5;
        take.power = -20;
        QTRY_VERIFY_WITH_TIMEOUT(!times.values.empty() && times.values.back() == 1.5,
                                 TestSupport::eventWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!levels.values.empty() && levels.values.back() == -20.0f,
                                 TestSupport::eventWaitMs);

        // The recorder's clock moved on since the last tick.
        take.time = 1.58;
        // The last published time was 1.5, but the stop asks the recorder's clock again and gives
        // 1.58. Relying on the last tick would make takes come out short.
        QCOMPARE(awaitTask(recorder_->stopRecording()), 1.58);
        QVERIFY(!recorder_->isRecording());
        QVERIFY(!take.metering);
        QCOMPARE(recorder_->recordingURL(), std::optional<QUrl>(QUrl::fromLocalFile(take.filePath())));
        QCOMPARE(services_->session->steps, activated + deactivated);
        // After the stop the level is published once more as 0, so a display does not stay at the
        // last loudness.
        QTRY_COMPARE_WITH_TIMEOUT(levels.values.back(), 0.0f, TestSupport::eventWaitMs);
        QCOMPARE(recorder_->debugDescription(),
                 QStringLiteral("<Recorder: isRecording false, currentTime: 1.58, "
                                "recordingURL: ") +
                     QUrl::fromLocalFile(take.filePath()).toString() + u'>');
        // A second stop gives the same take again.
        QCOMPARE(awaitTask(recorder_->stopRecording()), 1.58);
        QCOMPARE(recorder_->recordingURL(), std::optional<QUrl>(QUrl::fromLocalFile(take.filePath())));
    }

    // A failure after the session was activated: never reported as recording, everything undone.
    void aFailedStartLeavesNothingRunning_data() {
        QTest::addColumn<bool>("atMaking");
        QTest::newRow("the recorder cannot be made") << true;
        QTest::newRow("the recorder does not record") << false;
    }
    // The start fails at one of two points: while the recorder is being made, or when it is told
    // to record. Both must pass the original error on to the caller and deactivate the session
    // again.
    void aFailedStartLeavesNothingRunning() {
        QFETCH(bool, atMaking);
        Collected<bool> recording(recorder_->isRecordingPublisher(), this);
        (atMaking ? services_->recorders.makeFailure : services_->recorders.startFailure) =
            AudioRecorderError::Kind::formatNotSupported;
        const auto failure = failureOf([&] { awaitTask(recorder_->startRecording()); });
        QCOMPARE(as<AudioRecorderError>(failure)->kind(), AudioRecorderError::Kind::formatNotSupported);
        QVERIFY(!recorder_->isRecording());
        QCOMPARE(services_->session->steps, activated + deactivated);
        // Deliveries are posted, so they are let through before the list is read. A single false
        // is the value from subscribing; a true followed by a false would mean that a recording
        // had been announced for a moment.
        TestSupport::drainEvents();
        QCOMPARE(recording.values, std::vector<bool>{false});
        // When making the recorder fails there is no take to look at. In the other case the take
        // had its file, which must be deleted, and its meter must not have been read.
        if (!atMaking) {
            const auto &take = services_->recorders.last();
            QCOMPARE(take.meterUpdates, 0);
            QVERIFY(!QFile::exists(take.filePath()));
        }
        // Nothing of the failed take is uploaded later.
        QCOMPARE(awaitTask(recorder_->stopRecording()), 0.0);
        QCOMPARE(recorder_->recordingURL(), std::nullopt);
    }

    void aQuickStopGivesThisTakesTimeNotTheLastOnes() {
        awaitTask(recorder_->startRecording());
        services_->recorders.last().time = 5;
        // Waits until the recorder itself holds 5.0 from a tick. Without this there would be no
        // old value that the second take could wrongly return.
        QTRY_COMPARE_WITH_TIMEOUT(recorder_->debugDescription().contains(u"currentTime: 5.0"), true,
                                  TestSupport::eventWaitMs);
        awaitTask(recorder_->stopRecording());

        awaitTask(recorder_->startRecording());
        services_->recorders.last().time = 0.05;
        // Stopped without waiting for a tick of the second take, so the published time may still
        // be old. The result must be 0.05 from the new take's own clock, not 5.
        QCOMPARE(awaitTask(recorder_->stopRecording()), 0.05);
    }

    void aStartWhileRecordingKeepsTheFirstFile() {
        awaitTask(recorder_->startRecording());
        // A copy of the shared pointer, because the list of recorders grows with the second start
        // and a reference into it could dangle.
        const auto first = services_->recorders.made.front();
        awaitTask(recorder_->startRecording());
        QCOMPARE(services_->recorders.made.size(), std::size_t(2));
        QVERIFY(first->stopped);
        QVERIFY(QFile::exists(first->filePath()));
        QVERIFY(services_->recorders.last().filePath() != first->filePath());
        QVERIFY(recorder_->isRecording());
        // The running take is ended completely, session included, before the new one begins: five
        // seconds into one take or none, the session is deactivated and activated again in
        // between.
        QCOMPARE(services_->session->steps, activated + deactivated + activated);
    }

    void aStopWhileThePermissionIsAskedEndsThatStart() {
        services_->storedPermission.reset();
        services_->prompt->hold = true;
        // The failure of the spawned start is kept here for the test to look at. The coroutine
        // catches it, so it does not escape from a task nobody awaits, and then sets done on
        // either path.
        auto start = std::make_shared<std::exception_ptr>();
        bool ended = false;
        auto run = [](SimpleRecorder *recorder, std::shared_ptr<std::exception_ptr> failure,
                      bool *done) -> QCoro::Task<void> {
            try {
                co_await recorder->startRecording();
            } catch (...) {
                *failure = std::current_exception();
            }
            *done = true;
        };
        // Spawned because the start waits for the held prompt, and the stop has to come while it
        // is still waiting.
        Platform::spawn(run(recorder_.get(), start, &ended));
        QTRY_COMPARE_WITH_TIMEOUT(services_->prompt->asked, 1, TestSupport::eventWaitMs);
        // There is no take yet, so the stop gives 0. It also marks the waiting start as overtaken:
        // even though the user then allows the microphone, that start ends with CancelledError and
        // makes no recorder.
        QCOMPARE(awaitTask(recorder_->stopRecording()), 0.0);
        services_->prompt->answerNow(true);
        QTRY_VERIFY_WITH_TIMEOUT(ended, TestSupport::eventWaitMs);
        QVERIFY(as<Platform::CancelledError>(*start));
        QVERIFY(services_->recorders.made.empty());
        QVERIFY(!recorder_->isRecording());
        // These steps come from the stop. The cancelled start never activated the session, so
        // there is no activation in the history.
        QCOMPARE(services_->session->steps, deactivated);
        // The user's answer is stored although the start that asked for it was cancelled, so the
        // next start need not ask again.
        QCOMPARE(services_->storedPermission, std::optional<QString>(QStringLiteral("granted")));
    }

    void aRecorderThatGoesStopsItsTake() {
        awaitTask(recorder_->startRecording());
        // Keeps the fake take alive beyond the recorder, so that it can still be examined after
        // the reset.
        const auto take = services_->recorders.made.front();
        recorder_.reset();
        // The stop is given time to go through the event loop. Destroying the recorder in the
        // middle of a take must end it as a normal stop does: recording and metering off, and the
        // session deactivated.
        QTRY_VERIFY_WITH_TIMEOUT(take->stopped, TestSupport::eventWaitMs);
        QVERIFY(!take->metering);
        QCOMPARE(services_->session->steps, activated + deactivated);
    }
};

VANTREL_TEST_CLASS(RecorderTest)
#include "RecorderTest.moc"
