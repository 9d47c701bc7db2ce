// The desktop recorder on a sound server without any input: the start fails instead of reporting a
// recording, and leaves no file. scripts/test starts such a server (a null sink's monitor would count
// as an input, so it has none) and names it in VANTREL_TEST_EMPTY_AUDIO_SERVER; elsewhere this skips.
#include "DesktopRecorder.h"
#include "Support/Await.h"
#include "Support/Errors.h"
#include "Support/SoundInputs.h"
#include "Support/TestMain.h"
#include "Velisk/RecorderTools.h"

#include <QDir>

using namespace Velisk;
using Platform::Audio::AudioRecorderError;

class NoInputCaptureTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        const QByteArray server = qgetenv("VANTREL_TEST_EMPTY_AUDIO_SERVER");
        if (server.isEmpty())
            QSKIP("needs a sound server without inputs (scripts/test provides one)");
        // Before the first connection of the process: every client of it asks this server.
        qputenv("PULSE_SERVER", server);
        QVERIFY(TestSupport::soundInputs().isEmpty());
    }

    void aStartWithoutInputFails() {
        VeliskTest::VoiceServices services;
        Platform::Container container;
        const auto recorder = VeliskTest::makeDesktopRecorder(services, container);
        const std::exception_ptr failure =
            TestSupport::failureOf([&] { TestSupport::awaitTask(recorder->startRecording()); });
        QVERIFY(failure);
        const auto *error = TestSupport::as<AudioRecorderError>(failure);
        QVERIFY2(error, "the start failed with another error");
        QCOMPARE(error->kind(), AudioRecorderError::Kind::noInput);
        QVERIFY(!recorder->isRecording());
        QVERIFY(!recorder->recordingURL());
        QCOMPARE(QDir(RecorderTools::recordingsFolder()).entryList(QDir::Files), QStringList());
    }
};

VANTREL_TEST_CLASS(NoInputCaptureTest)
#include "NoInputCaptureTest.moc"
