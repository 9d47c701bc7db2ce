// The vantrel-emulator program: it starts on the given port, prints where it serves, applies a scenario
// file, keeps its state file across runs, stops cleanly on SIGTERM and refuses bad options.
#include "Support/Await.h"
#include "Support/TestMain.h"
#include "TestClient.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace Emulator;

// Runs the built emulator as a child process and checks it from outside: what it prints, what it
// answers over HTTP, what it leaves in its state file and how it exits. A test calls start() to
// get the origin from the banner, passes it through deploymentAt() to make a TestClient, and ends
// the run with stop(). The temporary directory is shared by the tests of this class, so each test
// uses a file name of its own. The refusal test starts the process directly, because it expects an
// exit instead of a banner.
class EmulatorExecutableTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // Starts the program and waits for its banner; returns the printed origin (empty on failure).
    static QUrl start(QProcess &process, const QStringList &arguments, QString *banner = nullptr) {
        process.start(QStringLiteral(EMULATOR_EXECUTABLE), arguments);
        QString output;
        // The banner may arrive in pieces, so it is collected until this text shows up. A program
        // that exits early makes waitForReadyRead() return false, which ends the loop too. The
        // time limit applies to each wait, not to the whole banner.
        while (!output.contains(u"user-id claim") && process.waitForReadyRead(TestSupport::eventWaitMs))
            output += QString::fromUtf8(process.readAllStandardOutput());
        if (banner)
            *banner = output;
        // The line break after the port is required, so a port that has only partly arrived, such
        // as "4711" of "47110", is not taken for the whole number.
        const auto match =
            QRegularExpression(QStringLiteral("on (http://127\\.0\\.0\\.1:\\d+)\\n")).match(output);
        // An empty QUrl is invalid and its port() is -1, which is how callers notice a failed
        // start.
        return match.hasMatch() ? QUrl(match.captured(1)) : QUrl();
    }
    static void stop(QProcess &process) {
        process.terminate();
        // QVERIFY returns from this helper only: the test is marked as failed, but the calling
        // test function goes on.
        QVERIFY(process.waitForFinished(TestSupport::eventWaitMs));
        // Checked before the exit code, which means nothing after a crash.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0); // also fails on a leak report at exit
    }
    static Deployment deploymentAt(const QUrl &origin) {
        return Options().deployment(quint16(origin.port()));
    }

private slots:
    void printsWhereItServesAndAppliesTheScenario() {
        const QString scenario = dir.filePath("outage.json");
        QFile file(scenario);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"serverStatus": {"status": "full_outage", "message": "Maintenance"}})");
        // Closing flushes the text to disk, so the program started below reads the whole scenario.
        file.close();
        QProcess process;
        QString banner;
        // Port 0 lets the system pick a free port, so runs side by side do not collide.
        const QUrl origin = start(process, {"--port", "0", "--scenario", scenario}, &banner);
        QVERIFY2(origin.port() > 0, qPrintable(banner));
        const QString base = origin.toString();
        // Each expected line ends with its line break, so a value with anything added to its end
        // does not match.
        QVERIFY(banner.contains("backend API base:  " + base + "/backend-api\n"));
        QVERIFY(banner.contains("identity origin:   " + base + "\n"));
        QVERIFY(banner.contains("telemetry intake:  " + base + "/intake\n"));
        QVERIFY(banner.contains("audience:          " + base + "/v1\n"));
        QVERIFY(banner.contains("user-id claim:     " + base + "/auth\n"));
        QVERIFY(banner.contains("client id:         VantrelLocalEmulatorClient000001\n"));

        TestClient client(deploymentAt(origin));
        const Response status = client.get(client.root("/public-api/mobile/server_status/v1"));
        // Whole objects are compared, so an extra key in the answer fails as well.
        QCOMPARE(status.json(), (QJsonObject{{"status", "full_outage"}, {"message", "Maintenance"}}));
        stop(process);
    }

    void stateSurvivesARestart() {
        const QString state = dir.filePath("state.json");
        // Fixed, as the run script fixes it, since each run takes another port.
        const QString audience = QStringLiteral("http://127.0.0.1:47110/v1");
        // Puts the fixed audience over the one from the options, so the client's view agrees with
        // the --audience argument of both runs.
        const auto deployment = [&audience](const QUrl &origin) {
            Deployment fixed = deploymentAt(origin);
            fixed.audience = audience;
            return fixed;
        };
        QString refreshToken;
        QString accessToken;
        QString pluginId;
        {
            // The inner scope ends the first process and its client before the second run. Only
            // the strings declared above carry over.
            QProcess process;
            const QUrl origin = start(process, {"--port", "0", "--state", state, "--audience", audience});
            QVERIFY(origin.isValid());
            TestClient client(deployment(origin));
            const Credentials credentials = client.login();
            refreshToken = credentials.refreshToken;
            accessToken = credentials.accessToken;
            client.accessToken = credentials.accessToken;
            const QJsonArray store = client.get(client.api("/aip/p?offset=0&limit=1&statuses=approved"))
                                         .json()
                                         .value("items")
                                         .toArray();
            pluginId = store.first().toObject().value("id").toString();
            // This installation is the change that the second run has to remember.
            QCOMPARE(client
                         .send("PATCH", client.api("/aip/p/" + pluginId + "/user-settings"),
                               {{"is_installed", true}})
                         .status,
                     200);
            stop(process);
        }
        // It holds refresh tokens: nobody but the owner may read it.
        const QFile::Permissions permissions = QFile::permissions(state);
        QVERIFY(permissions.testFlags(QFile::ReadOwner | QFile::WriteOwner));
        // The mask covers the group bits (0x70) and the bits for others (0x07). Adding ReadGroup
        // and ReadOther below gives 0x44, which this check would catch.
        QCOMPARE(int(permissions & 0x77), 0);
        // One left readable by others (by hand, or by an older emulator) is narrowed at the next save.
        QVERIFY(QFile::setPermissions(state, permissions | QFile::ReadGroup | QFile::ReadOther));

        QProcess process;
        const QUrl origin = start(process, {"--port", "0", "--state", state, "--audience", audience});
        TestClient client(deployment(origin));
        // The signing key is kept: the earlier access token still passes, and the stored refresh
        // token renews the session.
        client.accessToken = accessToken;
        QCOMPARE(client.get(client.api("/aip/p?offset=0&limit=20&is_installed=true")).status, 200);
        QNetworkRequest renew(client.root("/oauth/token"));
        renew.setRawHeader("Content-Type", "application/json");
        const QJsonObject renewed =
            client
                .send(renew, "POST",
                      QJsonDocument(QJsonObject{{"grant_type", "refresh_token"},
                                                {"client_id", deploymentAt(origin).clientId},
                                                {"refresh_token", refreshToken}})
                          .toJson())
                .json();
        client.accessToken = renewed.value("access_token").toString();
        QVERIFY(!client.accessToken.isEmpty());
        // Sent with the renewed token, so this also shows that the backend accepts it.
        const QJsonArray installed = client.get(client.api("/aip/p?offset=0&limit=20&is_installed=true"))
                                         .json()
                                         .value("items")
                                         .toArray();
        QCOMPARE(installed.size(), 1);
        QCOMPARE(installed.first().toObject().value("id").toString(), pluginId);
        stop(process);
        // The permissions were 0x44 under this mask before the second run, so zero means that the
        // run narrowed them.
        QCOMPARE(int(QFile::permissions(state) & 0x77), 0);
    }

    void refusesBadOptions_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("port not a number") << QStringList{"--port", "abc"};
        QTest::newRow("port out of range") << QStringList{"--port", "70000"};
        QTest::newRow("rotation") << QStringList{"--rotation", "maybe"};
        QTest::newRow("missing scenario") << QStringList{"--scenario", "/nonexistent/scenario.json"};
        // "taken" stands in for a port number that is known only once the test function has its
        // own server.
        QTest::newRow("port taken") << QStringList{"--port", "taken"};
    }
    void refusesBadOptions() {
        QFETCH(QStringList, arguments);
        // Lives until the test returns, so its port stays occupied while the program tries to bind
        // it.
        Server occupant;
        arguments.replaceInStrings("taken", QString::number(occupant.port()));
        QProcess process;
        process.start(QStringLiteral(EMULATOR_EXECUTABLE), arguments);
        // A program that accepted the options would go on serving, and this wait would run out.
        QVERIFY(process.waitForFinished(TestSupport::eventWaitMs));
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(process.readAllStandardError().startsWith("vantrel-emulator: "));
    }
};

VANTREL_TEST_CLASS(EmulatorExecutableTest)
#include "EmulatorExecutableTest.moc"
