// The ask command with no app running, on the sign-in the keyring holds: a start of the app signs
// in and exits, then the ask runs in a process of its own without a window and prints the reply.
// Needs an unlocked Secret Service (label keyring).
#include "Support/TestMain.h"
#include "VantrelApp/Intents/AskProcess.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class AskKeyringTest : public QObject {
    Q_OBJECT

private slots:
    void asksWithoutAWindowOnTheStoredSignIn() {
        Emulator::Server server;
        QTemporaryDir runtime;
        QFile::setPermissions(runtime.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QTemporaryDir profile;
        AskTest::Ask login(server, runtime.path(),
                           {QStringLiteral("--headless-login"), QStringLiteral("--exit-on-screen"),
                            QStringLiteral("loggedIn")},
                           {}, profile.path());
        // A start of the whole app with its window under the sanitizers, as the app's other starts.
        QVERIFY2(login.finish(120'000) && login.process.exitCode() == 0, qPrintable(login.out + login.err));

        server.queueReply(QStringLiteral("Hello without a window."));
        AskTest::Ask ask(server, runtime.path(), {QStringLiteral("--ask"), QStringLiteral("hi")}, {},
                         profile.path());
        QVERIFY2(ask.finish(), qPrintable(ask.err));
        QVERIFY2(ask.process.exitCode() == 0, qPrintable(ask.err));
        QCOMPARE(ask.out, QStringLiteral("Hello without a window.\n"));
        QVERIFY(!QFileInfo::exists(runtime.filePath(QStringLiteral("vantrel.socket"))));
    }
};

VANTREL_TEST_CLASS(AskKeyringTest)
#include "AskKeyringTest.moc"
