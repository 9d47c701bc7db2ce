// Records of the logging facade reach the emulator's intake routes in the documented format
// (README: Telemetry records).
#include "Emulator/Server.h"
#include "LogRecorder.h"
#include "Logging/LoggingSystem.h"
#include "Platform/Launch/BundleInfo.h"
#include "Support/Await.h"
#include "Support/TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Logging;
using namespace std::chrono_literals;

namespace {

// Points both record kinds at the emulator, each on its own route, so that the logs and the rum
// telemetry can be checked apart. The 100 ms upload interval keeps the wait for a periodic upload
// short. The random source is left to the caller, as it settles which records are sent.
LoggingSystem::Options optionsFor(const Emulator::Server &server, Platform::Monitoring::RandomSource random) {
    LoggingSystem::Options options;
    options.logsEndpoint = QUrl(server.intakeUrl().toString() + "/logs");
    options.rumEndpoint = QUrl(server.intakeUrl().toString() + "/rum");
    options.clientToken = QStringLiteral("pub0123456789abcdef0123456789abcdef");
    options.rumApplicationId = QStringLiteral("5b6f0c4e-8a51-4e0e-9f7d-0d3f6a9b1c2d");
    // The resource URL below is built on the emulator's backend address; a match with this host is
    // what makes its record come out with first_party true.
    options.firstPartyDomain = QStringLiteral("127.0.0.1");
    options.buildNumber = QStringLiteral("1234");
    options.random = std::move(random);
    options.uploadInterval = 100ms;
    return options;
}

} // namespace

class LoggingIntegrationTest : public QObject {
    Q_OBJECT

private slots:
    void logAndRumRecordsReachTheIntake() {
        Emulator::Server server;
        QVERIFY(server.isListening());
        // Each draw is 0.0, which passes the session and the log sampling alike, so the record
        // counts below are exact.
        LoggingSystem system(optionsFor(server, LoggingTestSupport::sequence({0.0})));
        system.setupLogging(false);
        system.setUserInfo(QStringLiteral("user-7"), {{"device_id", "D7"}});
        const Log log = system.makeLog(QStringLiteral("api"));
        // Info is under the notice threshold, so of the two calls just the warning counts towards
        // the single log record awaited below.
        log.info("not sent");
        log.warn("Failed to decode the body.", LogError("DecodingError", "key not found: id"),
                 {{"path", "me"}});
        system.setFeatureFlagEvaluated(QStringLiteral("enableSuggestions"), true);
        system.rum()->addResource({QUrl(server.backendBaseUrl().toString() + "/me?x=1"),
                                   "GET",
                                   200,
                                   QDateTime::currentDateTimeUtc(),
                                   12ms,
                                   {}});
        // The periodic upload sends them without a flush.
        QTRY_COMPARE_WITH_TIMEOUT(server.telemetry("logs").size(), 1, TestSupport::eventWaitMs);
        // One flag and one resource make three records, because the session is announced by a
        // record of its own.
        QTRY_COMPARE_WITH_TIMEOUT(server.telemetry("rum").size(), 3, TestSupport::eventWaitMs);

        const QJsonObject record = server.telemetry("logs")[0].toObject();
        const QStringList keys = record.keys();
        // The whole key set is compared, so a top-level field added to the record or dropped from
        // it fails here, even if the checks below don't look at it.
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()),
                 (QSet<QString>{"date", "status", "message", "logger", "service", "env", "version", "usr",
                                "network", "error", "attributes"}));
        QCOMPARE(record["status"].toString(), QStringLiteral("warn"));
        QCOMPARE(record["message"].toString(), QStringLiteral("Failed to decode the body."));
        QCOMPARE(record["logger"].toObject()["name"].toString(), QStringLiteral("ios-api"));
        QCOMPARE(record["env"].toString(), QStringLiteral("release"));
        // The app's version, as the test main names the process the way the app does.
        const QString version = Platform::bundleVersion().value_or(QString());
        QVERIFY(!version.isEmpty());
        QCOMPARE(record["version"].toString(), version);
        // The build number comes from the options and the path from the call; the record holds
        // both merged in one object.
        QCOMPARE(record["attributes"].toObject(), (QJsonObject{{"build", "1234"}, {"path", "me"}}));
        QCOMPARE(record["usr"].toObject(),
                 (QJsonObject{{"id", "user-7"}, {"extra_info", QJsonObject{{"device_id", "D7"}}}}));
        QCOMPARE(record["error"].toObject(),
                 (QJsonObject{{"kind", "DecodingError"}, {"message", "key not found: id"}}));
        QVERIFY(QDateTime::fromString(record["date"].toString(), Qt::ISODateWithMs).isValid());

        const QJsonArray rum = server.telemetry("rum");
        QStringList types;
        for (const auto &r : rum)
            types << r.toObject()["type"].toString();
        QCOMPARE(types, (QStringList{"session", "feature_flag", "resource"}));
        for (const auto &r : rum) {
            QCOMPARE(r.toObject()["application"].toObject()["id"].toString(),
                     QStringLiteral("5b6f0c4e-8a51-4e0e-9f7d-0d3f6a9b1c2d"));
            // The first record is the session's own, so equality with it ties the flag and the
            // resource to that same session.
            QCOMPARE(r.toObject()["session"], rum[0].toObject()["session"]);
            QCOMPARE(r.toObject()["version"].toString(), version);
        }
        const QJsonObject resource = rum[2].toObject()["resource"].toObject();
        QCOMPARE(resource["url"].toString(), server.backendBaseUrl().toString() + "/me");
        QCOMPARE(resource["first_party"], QJsonValue(true));
        QCOMPARE(resource["duration_ms"].toInt(), 12);
        // No record carries the client token.
        QVERIFY(!QJsonDocument(rum).toJson().contains("pub0123"));
    }

    void heavyTrafficSamplingSendsNoRumAndAFifthOfTheLogs() {
        Emulator::Server server;
        // Five draws are cycled over ten notices and a fifth is to be sent, so just the draw of
        // 0.1 passes: notices 0 and 5. This also shows that the disabled RUM side takes no draw;
        // had it used up the first 0.1, notices 4 and 9 would have been sent instead.
        LoggingSystem system(optionsFor(server, LoggingTestSupport::sequence({0.1, 0.3, 0.5, 0.7, 0.9})));
        system.setupLogging(true);
        const Log log = system.makeLog(QStringLiteral("main"));
        for (int i = 0; i < 10; ++i)
            log.notice(QString::number(i));
        system.setFeatureFlagEvaluated(QStringLiteral("f"), true);
        // The telemetry is read only after the flush has finished, without which the zero RUM
        // count would prove little.
        TestSupport::awaitTask(system.flush());
        const QJsonArray logs = server.telemetry("logs");
        QCOMPARE(logs.size(), 2);
        QCOMPARE(logs[0].toObject()["message"].toString(), QStringLiteral("0"));
        QCOMPARE(logs[1].toObject()["message"].toString(), QStringLiteral("5"));
        QCOMPARE(server.telemetry("rum").size(), 0);
    }

    void nothingIsSentWithoutEndpoints() {
        Emulator::Server server;
        LoggingSystem::Options options = optionsFor(server, LoggingTestSupport::sequence({0.0}));
        options.logsEndpoint = QUrl();
        options.rumEndpoint = QUrl();
        LoggingSystem system(options);
        system.setupLogging(false);
        // A critical record with draws of 0.0 passes both threshold and sampling, so the empty
        // endpoints alone keep it back.
        system.makeLog(QStringLiteral("main")).critical("x");
        TestSupport::awaitTask(system.flush());
        // A request sent anyway would show only once it has crossed the socket: a real while for it.
        QTest::qWait(300);
        QCOMPARE(server.requests().size(), 0);
    }

    void aDownIntakeNeverReachesTheCaller() {
        LoggingSystem::Options options;
        // Nothing listens on port 9 of loopback.
        options.logsEndpoint = QUrl("http://127.0.0.1:9/intake/logs");
        options.uploadInterval = 50ms;
        LoggingSystem system(options);
        system.setupLogging(false);
        const Log log = system.makeLog(QStringLiteral("main"));
        // Without sampling all 1100 records are due to be sent, yet no upload can succeed. The
        // calls must still return and the flush must still finish, with the loss showing up in the
        // dropped count.
        for (int i = 0; i < 1100; ++i)
            log.critical("x");
        TestSupport::awaitTask(system.flush());
        QVERIFY(system.core()->droppedLogCount() > 0);
    }
};

VANTREL_TEST_CLASS(LoggingIntegrationTest)
#include "LoggingIntegrationTest.moc"
