// The desktop recorder against a real sound server: scripts/test starts one with a virtual
// microphone, and a sine played into it gives the meter something to read. Outside scripts/test it
// runs when the machine has an audio input.
#include "DesktopRecorder.h"
#include "Support/Await.h"
#include "Support/SoundInputs.h"
#include "Support/TestMain.h"
#include "Velisk/RecorderTools.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <cmath>
#include <numbers>

using namespace Velisk;
using TestSupport::awaitTask;

namespace {

// Plays a quiet 440 Hz sine into the virtual microphone's sink for seconds.
std::unique_ptr<QProcess> playSine(int seconds) {
    auto player = std::make_unique<QProcess>();
    player->start(QStringLiteral("pacat"),
                  {"--raw", "--format=s16le", "--rate=16000", "--channels=1",
                   "--device=" + qEnvironmentVariable("VANTREL_TEST_AUDIO_SINK", "vsink")});
    if (!player->waitForStarted(TestSupport::eventWaitMs))
        return nullptr;
    QByteArray pcm(seconds * 16000 * 2, Qt::Uninitialized);
    auto *samples = reinterpret_cast<std::int16_t *>(pcm.data());
    for (int i = 0; i < seconds * 16000; ++i)
        samples[i] = std::int16_t(8000 * std::sin(2 * std::numbers::pi * 440 * i / 16000.0));
    player->write(pcm);
    player->closeWriteChannel();
    return player;
}

} // namespace

class CaptureTest : public QObject {
    Q_OBJECT

    std::unique_ptr<VeliskTest::VoiceServices> services_;
    std::unique_ptr<Platform::Container> container_;
    std::shared_ptr<SimpleRecorder> recorder_;

private slots:
    void initTestCase() {
        if (TestSupport::soundInputs().isEmpty() && qEnvironmentVariableIsEmpty("VANTREL_TEST_AUDIO_SINK"))
            QSKIP("no audio input on this machine (scripts/test provides a virtual one)");
    }
    void init() {
        services_ = std::make_unique<VeliskTest::VoiceServices>();
        container_ = std::make_unique<Platform::Container>();
        recorder_ = VeliskTest::makeDesktopRecorder(*services_, *container_);
    }
    void cleanup() {
        recorder_.reset();
        container_.reset();
        services_.reset();
        QDir(RecorderTools::recordingsFolder()).removeRecursively();
    }

    void aTwoSecondTakeIsAFinishedM4aFile() {
        std::vector<double> times;
        std::vector<float> levels;
        auto timeSubscription =
            recorder_->recordingTimePublisher().subscribe(this, [&](double time) { times.push_back(time); });
        auto levelSubscription =
            recorder_->averagePowerPublisher().subscribe(this, [&](float level) { levels.push_back(level); });
        // The tone outlasts the start, which on a machine's first take waits for GStreamer to scan its
        // plug-ins (seconds, on a worker); the player is stopped at the end.
        const auto player = playSine(30);
        QVERIFY(player);
        awaitTask(recorder_->startRecording());
        QVERIFY(recorder_->isRecording());
        times.clear();
        levels.clear();
        QElapsedTimer held;
        held.start();
        // A take of real sound lasts as long as real time lets it.
        QTest::qWait(2000);
        const double duration = awaitTask(recorder_->stopRecording());
        // The take is the time it was held open, within 0.2 s: two seconds, or more when a loaded
        // machine wakes the test late.
        const double heldSeconds = double(held.elapsed()) / 1000;
        QVERIFY2(duration >= 1.8 && duration <= heldSeconds + 0.2,
                 qPrintable(QStringLiteral("%1 s recorded, %2 s held").arg(duration).arg(heldSeconds)));

        const auto url = recorder_->recordingURL();
        QVERIFY(url && url->toLocalFile().endsWith(QStringLiteral(".m4a")));
        QFile file(url->toLocalFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.permissions() & 0x0077, QFileDevice::Permissions());
        const QByteArray bytes = file.readAll();
        QCOMPARE(bytes.mid(4, 4), QByteArray("ftyp"));
        QVERIFY(bytes.contains("moov"));
        QVERIFY(bytes.contains("mp4a"));

        // About ten ticks a second, each later than the one before.
        QVERIFY2(times.size() >= 12 && times.size() <= 30, qPrintable(QString::number(times.size())));
        QVERIFY(std::is_sorted(times.begin(), times.end()));
        QVERIFY(levels.size() > 50);
        const auto heard = std::count_if(levels.begin(), levels.end(), [](float level) {
            return std::isfinite(level) && level < 0 && level > -60;
        });
        QString seen;
        for (std::size_t i = 0; i < levels.size(); i += levels.size() / 8 + 1)
            seen += QString::number(levels[i]) + u' ';
        QVERIFY2(heard > 20, qPrintable(seen));
        player->kill();
        player->waitForFinished(3000);
    }

    void aSecondStartKeepsTheFirstFile() {
        // The tone outlasts both takes however slowly a loaded machine starts them; the player is
        // stopped at the end.
        const auto player = playSine(30);
        QVERIFY(player);
        // Each start records real sound for a while, so that each file has some.
        awaitTask(recorder_->startRecording());
        QVERIFY(VeliskTest::recordFor(*recorder_, 0.3));
        awaitTask(recorder_->startRecording());
        QVERIFY(VeliskTest::recordFor(*recorder_, 0.3));
        awaitTask(recorder_->stopRecording());
        const QStringList files = QDir(RecorderTools::recordingsFolder()).entryList(QDir::Files);
        QCOMPARE(files.size(), 2);
        for (const QString &name : files)
            QVERIFY(QFileInfo(RecorderTools::recordingsFolder() + u'/' + name).size() > 0);
        player->kill();
        player->waitForFinished(3000);
    }
};

VANTREL_TEST_CLASS(CaptureTest)
#include "CaptureTest.moc"
