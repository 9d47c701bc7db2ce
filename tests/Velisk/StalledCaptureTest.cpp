// The desktop recorder when its first try hears nothing: a start that shows no progress is stopped
// and made once more, and that try records. The test runs a sound server of its own whose only input
// (a virtual microphone hearing a silent sink) is suspended until the recorder gives up on its first
// try; suspending the input of the server the other recording tests share would stall them too.
// Skips where the sound server cannot be run.
#include "DesktopRecorder.h"
#include "Support/Await.h"
#include "Support/Errors.h"
#include "Support/SoundInputs.h"
#include "Support/TestMain.h"
#include "Velisk/RecorderTools.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Velisk;

namespace {

constexpr const char *retryWarning = "the recording showed no progress; starting it once more";

QString serverAddress;
QtMessageHandler testHandler = nullptr;

bool suspendInput(bool suspended) {
    QProcess pactl;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PULSE_SERVER"), serverAddress);
    pactl.setProcessEnvironment(environment);
    pactl.start(QStringLiteral("pactl"), {"suspend-source", "mic", suspended ? "1" : "0"});
    return pactl.waitForFinished(5000) && pactl.exitStatus() == QProcess::NormalExit && pactl.exitCode() == 0;
}

// Lets the input go the moment the recorder gives up on its first try, so that only the next try
// can record.
void resumeInputOnRetry(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (type == QtWarningMsg && message == QLatin1String(retryWarning))
        suspendInput(false);
    testHandler(type, context, message);
}

} // namespace

class StalledCaptureTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::unique_ptr<QProcess> server_;

private slots:
    void initTestCase() {
        if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty())
            QSKIP("needs pulseaudio and pactl (scripts/test installs them)");
        QVERIFY(dir_.isValid());
        const QString socket = dir_.filePath(QStringLiteral("pulse.socket"));
        serverAddress = QStringLiteral("unix:") + socket;
        server_ = std::make_unique<QProcess>();
        server_->setProcessChannelMode(QProcess::MergedChannels);
        server_->start(QStringLiteral("pulseaudio"),
                       {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "-L",
                        "module-native-protocol-unix socket=" + socket, "-L",
                        "module-null-sink sink_name=silence", "-L",
                        "module-remap-source master=silence.monitor source_name=mic"});
        QVERIFY(server_->waitForStarted(5000));
        QTRY_VERIFY2_WITH_TIMEOUT(suspendInput(false), server_->readAll().constData(), 10000);
        // Before the first connection of the process: every client of it asks this server.
        qputenv("PULSE_SERVER", serverAddress.toUtf8());
        QVERIFY(!TestSupport::soundInputs().isEmpty());
    }

    void cleanupTestCase() {
        if (!server_)
            return;
        server_->terminate();
        server_->waitForFinished(5000);
    }

    void aStartThatHearsNothingIsMadeOnceMore() {
        VeliskTest::VoiceServices services;
        Platform::Container container;
        const auto recorder = VeliskTest::makeDesktopRecorder(services, container);
        QVERIFY(suspendInput(true));
        QTest::ignoreMessage(QtWarningMsg, retryWarning);
        testHandler = qInstallMessageHandler(resumeInputOnRetry);
        const std::exception_ptr failure =
            TestSupport::failureOf([&] { TestSupport::awaitTask(recorder->startRecording()); });
        qInstallMessageHandler(testHandler);
        // Under a heavy load the second try, too, may show no progress within its limit.
        const auto *error = TestSupport::as<std::exception>(failure);
        QVERIFY2(!failure, error ? error->what() : "not a std::exception");
        QVERIFY(recorder->isRecording());
        QTest::qWait(300);
        QVERIFY(TestSupport::awaitTask(recorder->stopRecording()) > 0);
        // The second try wrote the take into the file the first one had begun: one file.
        QCOMPARE(QDir(RecorderTools::recordingsFolder()).entryList(QDir::Files).size(), 1);
        QDir(RecorderTools::recordingsFolder()).removeRecursively();
    }
};

VANTREL_TEST_CLASS(StalledCaptureTest)
#include "StalledCaptureTest.moc"
