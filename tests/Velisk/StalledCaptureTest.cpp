// The desktop recorder when its first try hears nothing: a start that shows no progress is stopped
// and made once more, and that try records. The test runs a sound server of its own whose only input
// (a virtual microphone hearing a silent sink) is suspended until the recorder gives up on its first
// try; suspending the input of the server the other recording tests share would stall them too. A
// reader on the sink's monitor keeps the sink running in blocks of half a second (see scripts/test),
// so the input, once resumed, is heard within one: left unread, the sink runs in blocks of two
// seconds, and on a loaded machine the second try could miss its limit too. Skips where the sound
// server cannot be run.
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
#include <optional>

using namespace Velisk;

namespace {

constexpr const char *retryWarning = "the recording showed no progress; starting it once more";

QString serverAddress;
QtMessageHandler testHandler = nullptr;

// A client of the test's sound server.
void useServer(QProcess &client) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PULSE_SERVER"), serverAddress);
    client.setProcessEnvironment(environment);
}

// What pactl prints, or nothing when it failed.
std::optional<QByteArray> pactl(const QStringList &arguments) {
    QProcess process;
    useServer(process);
    process.start(QStringLiteral("pactl"), arguments);
    if (!process.waitForFinished(TestSupport::eventWaitMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

bool suspendInput(bool suspended) {
    return pactl({"suspend-source", "mic", suspended ? "1" : "0"}).has_value();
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
    std::unique_ptr<QProcess> reader_;

private slots:
    void initTestCase() {
        for (const char *program : {"pulseaudio", "pactl", "parec"}) {
            if (QStandardPaths::findExecutable(QLatin1String(program)).isEmpty())
                QSKIP("needs pulseaudio, pactl and parec (scripts/test installs them)");
        }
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
        QVERIFY(server_->waitForStarted(TestSupport::eventWaitMs));
        QTRY_VERIFY2_WITH_TIMEOUT(suspendInput(false), server_->readAll().constData(),
                                  TestSupport::eventWaitMs);
        // The sink's steady reader, there before the recorder's first try: its stream is listed once
        // it reads.
        reader_ = std::make_unique<QProcess>();
        useServer(*reader_);
        reader_->setStandardOutputFile(QProcess::nullDevice());
        reader_->start(QStringLiteral("parec"), {"--latency-msec=500", "-d", "silence.monitor"});
        QVERIFY(reader_->waitForStarted(TestSupport::eventWaitMs));
        const QByteArray reading =
            "application.process.id = \"" + QByteArray::number(reader_->processId()) + '"';
        QTRY_VERIFY_WITH_TIMEOUT(pactl({"list", "source-outputs"}).value_or(QByteArray()).contains(reading),
                                 TestSupport::eventWaitMs);
        // Before the first connection of the process: every client of it asks this server.
        qputenv("PULSE_SERVER", serverAddress.toUtf8());
        QVERIFY(!TestSupport::soundInputs().isEmpty());
    }

    void cleanupTestCase() {
        for (QProcess *process : {reader_.get(), server_.get()}) {
            if (!process)
                continue;
            process->terminate();
            process->waitForFinished(TestSupport::eventWaitMs);
        }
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
        const auto *error = TestSupport::as<std::exception>(failure);
        QVERIFY2(!failure, error ? error->what() : "not a std::exception");
        QVERIFY(recorder->isRecording());
        QVERIFY(VeliskTest::recordFor(*recorder, 0.3));
        QVERIFY(TestSupport::awaitTask(recorder->stopRecording()) > 0);
        // The second try wrote the take into the file the first one had begun: one file.
        QCOMPARE(QDir(RecorderTools::recordingsFolder()).entryList(QDir::Files).size(), 1);
        QDir(RecorderTools::recordingsFolder()).removeRecursively();
    }
};

VANTREL_TEST_CLASS(StalledCaptureTest)
#include "StalledCaptureTest.moc"
