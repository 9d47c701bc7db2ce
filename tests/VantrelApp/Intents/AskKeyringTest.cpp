// The ask command with no app running, on the sign-in the keyring holds: a start of the app signs
// in and exits, then each ask runs in a process of its own without a window and prints the reply, or
// is interrupted during it. Needs an unlocked Secret Service (label keyring).
#include "Support/TestMain.h"
#include "VantrelApp/Intents/AskProcess.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// The conversation files under folder that hold text.
QList<QByteArray> storedConversationsWith(const QString &folder, const QString &text) {
    QList<QByteArray> found;
    QDirIterator it(folder, {QStringLiteral("*.json")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (QFileInfo(file).dir().dirName() != QLatin1String("conversations") ||
            !file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray content = file.readAll();
        if (content.contains(text.toUtf8()))
            found.append(content);
    }
    return found;
}

} // namespace

class AskKeyringTest : public QObject {
    Q_OBJECT

    std::unique_ptr<Emulator::Server> server_;
    QTemporaryDir runtime_;
    QTemporaryDir profile_;

private slots:
    void initTestCase() {
        server_ = std::make_unique<Emulator::Server>();
        QFile::setPermissions(runtime_.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        AskTest::Ask login(*server_, runtime_.path(),
                           {QStringLiteral("--headless-login"), QStringLiteral("--exit-on-screen"),
                            QStringLiteral("loggedIn")},
                           {}, profile_.path());
        // A start of the whole app with its window under the sanitizers, as the app's other starts.
        QVERIFY2(login.finish(120'000) && login.process.exitCode() == 0, qPrintable(login.out + login.err));
    }
    void cleanupTestCase() { server_.reset(); }

    void asksWithoutAWindowOnTheStoredSignIn() {
        server_->queueReply(QStringLiteral("Hello without a window."));
        AskTest::Ask ask(*server_, runtime_.path(), {QStringLiteral("--ask"), QStringLiteral("hi")}, {},
                         profile_.path());
        QVERIFY2(ask.finish(), qPrintable(ask.err));
        QVERIFY2(ask.process.exitCode() == 0, qPrintable(ask.err));
        QCOMPARE(ask.out, QStringLiteral("Hello without a window.\n"));
        QVERIFY(!QFileInfo::exists(runtime_.filePath(QStringLiteral("vantrel.socket"))));
    }

    // Ctrl-C or the terminal closing during the reply stops it as the app's stop button does: what
    // has arrived is kept with the conversation, then the command ends by the signal.
    void anInterruptStopsTheReplyAndKeepsIt_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("Ctrl-C") << SIGINT;
        QTest::newRow("hang-up") << SIGHUP;
    }
    void anInterruptStopsTheReplyAndKeepsIt() {
        QFETCH(int, signal);
        // One sentence an event, so that the first event applied holds one whole.
        const QString sentence = QStringLiteral("A slow reply. ");
        server_->updateKnobs([&sentence](Emulator::Knobs &knobs) {
            knobs.stream.chunkChars = int(sentence.size());
            knobs.stream.paceMs = 50;
        });
        // About 20 seconds of reply.
        const QString reply = sentence.repeated(400);
        server_->queueReply(reply);
        const QString prompt =
            QStringLiteral("Tell me slowly, %1.").arg(QLatin1String(QTest::currentDataTag()));
        AskTest::Ask ask(*server_, runtime_.path(), {QStringLiteral("--ask"), prompt}, {}, profile_.path());
        // The signal comes once reply text has been applied: the new conversation is stored with it when
        // the backend has named it, at the first event (stored before that, it holds the prompt only).
        QTRY_VERIFY_WITH_TIMEOUT(
            storedConversationsWith(profile_.path(), prompt).value(0).contains(sentence.trimmed().toUtf8()),
            AskTest::waitMs);
        QCOMPARE(::kill(pid_t(ask.process.processId()), signal), 0);
        ask.finish();
        server_->updateKnobs([](Emulator::Knobs &knobs) { knobs.stream = {}; });
        QCOMPARE(ask.process.state(), QProcess::NotRunning);
        QCOMPARE(ask.process.exitStatus(), QProcess::CrashExit);
        QCOMPARE(ask.out, QString());

        const QList<QByteArray> stored = storedConversationsWith(profile_.path(), prompt);
        QCOMPARE(stored.size(), 1);
        QVERIFY2(stored.first().contains(sentence.trimmed().toUtf8()) &&
                     !stored.first().contains(reply.toUtf8()),
                 stored.first().constData());
    }
};

VANTREL_TEST_CLASS(AskKeyringTest)
#include "AskKeyringTest.moc"
