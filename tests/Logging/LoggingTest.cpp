/*
 * Checks the logging facade from the call on a Log down to the finished JSON record, without a
 * network. Most tests build a TestSystem, set it up once, log through it and read back what its
 * tap put in memory; the random numbers are scripted, so sampling gives exact counts. Set-up
 * mistakes end the process, so they are played as named scenarios in a child process, whose exit
 * and standard error the parent test examines. One test uses the process-wide facade, which the
 * test main has already set up, and leaves its user information and flag changed there.
 */
#include "LogRecorder.h"
#include "Logging/Log.h"
#include "Logging/LoggingSystem.h"
#include "Logging/MonitoringLogger.h"
#include "Platform/Monitoring/LocalLogFile.h"
#include "Support/DeathTest.h"
#include "Support/TestMain.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <latch>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Logging;
using namespace LoggingTestSupport;
using namespace std::chrono_literals;

namespace {

// The record's error kind is taken from the type's full name, anonymous namespace included, so
// renaming or moving this class changes what the level test must expect.
class TokenRefreshError : public Platform::Error {
public:
    TokenRefreshError()
        : Error("refresh failed with status 401") {}
};

// A system of the test's own: no endpoint, records kept in memory, a fixed clock.
struct TestSystem {
    // Must stay declared before the system: members are destroyed in reverse order, so the tap,
    // which holds the address of this object, outlives its use by the system.
    Records records;
    // Stands at 2023-11-14T22:13:20Z unless moved, which is the date the level test expects in its
    // records.
    std::shared_ptr<Platform::ManualClock> clock = std::make_shared<Platform::ManualClock>();
    std::unique_ptr<LoggingSystem> system;

    // The default draw of 0.0 passes sampling at each rate used here, so a test that passes no
    // numbers sees all its records at notice and above. Set-up is left to the test, because its
    // argument chooses the sampling and some calls are tested before it.
    explicit TestSystem(Platform::Monitoring::RandomSource random = sequence({0.0}),
                        std::optional<QString> build = QStringLiteral("42"), QString localLogPath = {}) {
        LoggingSystem::Options options;
        options.clientToken = QStringLiteral("pub0123456789abcdef0123456789abcdef");
        options.rumApplicationId = QStringLiteral("5b6f0c4e-8a51-4e0e-9f7d-0d3f6a9b1c2d");
        options.firstPartyDomain = QStringLiteral("tarvik.com");
        options.buildNumber = std::move(build);
        options.clock = clock;
        options.random = std::move(random);
        options.networkInfo = [] { return QJsonObject{{"reachability", "online"}}; };
        options.tap = records.tap();
        options.localLogPath = std::move(localLogPath);
        system = std::make_unique<LoggingSystem>(std::move(options));
    }
};

// The records of a local log file, one JSON object a line.
QJsonArray linesOf(const QString &path) {
    // A file that can't be opened gives an empty array, so a missing log shows up as a wrong
    // count. The empty piece after the last newline is skipped; a line that isn't a JSON object
    // still counts, as an empty object.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QJsonArray records;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            records.append(QJsonDocument::fromJson(line).object());
    }
    return records;
}

} // namespace

// Ends the process only when the child is started without the test main's logging set-up, as the
// test that runs it does.
VANTREL_DEATH_SCENARIO(logBeforeSetup) {
    (void)Log::main();
}
// Nothing is logged here: making a logger for a category is already enough to stop the process.
VANTREL_DEATH_SCENARIO(categoryLoggerBeforeSetup) {
    Log log(QStringLiteral("auth"));
}
// The test main has set up logging by the time this runs, so this single call is the second one.
VANTREL_DEATH_SCENARIO(setupTwiceWithSampling) {
    Log::setupLogging(true);
}
VANTREL_DEATH_SCENARIO(setupTwiceWithoutSampling) {
    Log::setupLogging(false);
}
// Two notices, kept in the local log at VANTREL_TEST_LOCAL_LOG.
VANTREL_DEATH_SCENARIO(twoNoticesInTheLocalLog) {
    // The path comes through the environment because the scenario runs in another process than the
    // test that picks the file.
    TestSystem t(sequence({0.0}), QStringLiteral("42"), qEnvironmentVariable("VANTREL_TEST_LOCAL_LOG"));
    t.system->setupLogging(false);
    const Log log = t.system->makeLog(QStringLiteral("main"));
    log.notice("first");
    log.notice("second");
}

class LoggingTest : public QObject {
    Q_OBJECT

private slots:
    void levelsAtNoticeAndAboveAreSentWithLoggerNameAndBuild() {
        TestSystem t;
        t.system->setupLogging(false);
        const Log log = t.system->makeLog(QStringLiteral("auth"));
        log.debug("d");
        log.info("i");
        log.notice("n");
        log.warn("w");
        // The call's own "build" collides with the logger's "42" on purpose, to show which of them
        // ends up in the record.
        log.error("e", TokenRefreshError(), {{"attempt", 2}, {"build", "mine"}});
        log.critical("c");
        const QJsonArray logs = t.records.logs();
        QCOMPARE(logs.size(), 4);
        const QStringList statuses{"notice", "warn", "error", "critical"};
        const QStringList messages{"n", "w", "e", "c"};
        // Four records remain of the six calls, as debug and info fall below the threshold. Index
        // 2 is the error call, the one with attributes and an error of its own, so it is checked
        // apart after the loop.
        for (int i = 0; i < 4; ++i) {
            const QJsonObject record = logs[i].toObject();
            QCOMPARE(record["status"].toString(), statuses[i]);
            QCOMPARE(record["message"].toString(), messages[i]);
            QCOMPARE(record["logger"].toObject()["name"].toString(), QStringLiteral("ios-auth"));
            QCOMPARE(record["env"].toString(), QStringLiteral("release"));
            QCOMPARE(record["date"].toString(), QStringLiteral("2023-11-14T22:13:20.000Z"));
            QCOMPARE(record["network"].toObject()["reachability"].toString(), QStringLiteral("online"));
            QVERIFY(!record.contains("usr"));
            QVERIFY(!record.contains("pub0123456789abcdef0123456789abcdef"));
            if (i != 2) {
                QCOMPARE(record["attributes"].toObject(), (QJsonObject{{"build", "42"}}));
                QVERIFY(!record.contains("error"));
            }
        }
        // The record's own attributes win over the logger's.
        const QJsonObject error = logs[2].toObject();
        QCOMPARE(error["attributes"].toObject(), (QJsonObject{{"attempt", 2}, {"build", "mine"}}));
        QCOMPARE(error["error"].toObject(), (QJsonObject{{"kind", "(anonymous namespace)::TokenRefreshError"},
                                                         {"message", "refresh failed with status 401"}}));
        // The client token never travels in a record.
        QVERIFY(!QJsonDocument(logs).toJson().contains("pub0123456789abcdef"));
    }

    void buildAttributeIsLeftOutWithoutBuildNumber() {
        // Without a build number the key is missing altogether, not present with an empty value.
        TestSystem t(sequence({0.0}), std::nullopt);
        t.system->setupLogging(false);
        t.system->makeLog(QStringLiteral("main")).notice("hello");
        QCOMPARE(t.records.logs()[0].toObject()["attributes"].toObject(), QJsonObject());
    }

    void errorArgumentForms() {
        RecordingLogger *recorder = nullptr;
        auto logger = std::make_shared<RecordingLogger>();
        // The plain pointer stays valid because the Log shares ownership of the recorder. No
        // LoggingSystem is needed: the Log hands its calls straight to the logger it was given.
        recorder = logger.get();
        const Log log(logger);
        // The first call goes through the copy and the others through the original, yet all three
        // land in one recorder, since copies share the logger.
        const Log copy = log;
        copy.warn("plain");
        try {
            throw std::runtime_error("boom");
        } catch (...) {
            // std::current_exception() gives the exception only while it is being handled, so the
            // call has to stand inside the catch block.
            log.error("from pointer", std::current_exception());
        }
        log.error("absent", std::nullopt);
        QCOMPARE(recorder->calls().size(), std::size_t(3));
        QCOMPARE(recorder->calls()[0], (Call{"warn", "plain", {}, {}}));
        QCOMPARE(recorder->calls()[1].error, QStringLiteral("std::runtime_error: boom"));
        // An explicit nullopt is recorded just like no error at all, as an empty string, whereas a
        // default LogError describes itself as "nil".
        QCOMPARE(recorder->calls()[2].error, QString());
        QCOMPARE(LogError().description(), QStringLiteral("nil"));
    }

    void heavyTrafficSamplingSendsAboutOneInFiveAndNoRum() {
        // 100 draws spread evenly over [0, 1): exactly the 20 below 0.2 are sent.
        std::vector<double> draws;
        // 37 shares no factor with 100, so the products run through each hundredth once in a mixed
        // order: 0.00, 0.37, 0.74, 0.11 and so on. The draw of 0.20 itself is not sent.
        for (int i = 0; i < 100; ++i)
            draws.push_back(((i * 37) % 100) / 100.0);
        TestSystem t(sequence(draws));
        t.system->setupLogging(true);
        const Log log = t.system->makeLog(QStringLiteral("api"));
        for (int i = 0; i < 100; ++i) {
            // A record under the threshold must not use up a draw. If it did, the notices would
            // get every second number and the total would still be 20, but notice 0 would meet
            // 0.37 and be left out, which the check of the first message catches.
            log.debug("not drawn for");
            log.notice(QString::number(i));
        }
        const QJsonArray logs = t.records.logs();
        QCOMPARE(logs.size(), 20);
        QCOMPARE(logs[0].toObject()["message"].toString(), QStringLiteral("0"));
        QVERIFY(!t.system->rum()->isReal());
        t.system->setFeatureFlagEvaluated(QStringLiteral("enableSuggestions"), true);
        QCOMPARE(t.records.rum().size(), 0);
        QCOMPARE(t.system->core()->configuration().logsSampleRate, 20.0);
        QVERIFY(!t.system->core()->isRumEnabled());
    }

    void withoutSamplingEveryRecordIsSentAndOneSessionInAHundredIsMonitored() {
        // The first draw decides the session: 0.005 is below 1 %.
        TestSystem t(sequence({0.005, 0.999}));
        t.system->setupLogging(false);
        const auto &configuration = t.system->core()->configuration();
        QCOMPARE(configuration.sessionSampleRate, 1.0);
        // The rates are percentages while the draws lie in [0, 1): 1.0 here means one session in a
        // hundred. At 100.0 even a draw of 0.999 lets a log record through.
        QCOMPARE(configuration.logsSampleRate, 100.0);
        QCOMPARE(configuration.firstPartyHosts, QStringList{"tarvik.com"});
        QCOMPARE(configuration.longTaskThreshold, std::optional(100ms));
        QVERIFY(configuration.trackViews && configuration.trackActions);
        const Log log = t.system->makeLog(QStringLiteral("flagpole"));
        for (int i = 0; i < 10; ++i)
            log.notice("n");
        QCOMPARE(t.records.logs().size(), 10);

        t.system->setFeatureFlagEvaluated(QStringLiteral("enableSuggestions"), true);
        t.system->setFeatureFlagEvaluated(QStringLiteral("enableSuggestions"), true); // unchanged: no record
        t.system->setFeatureFlagEvaluated(QStringLiteral("enableSuggestions"), false);
        const QJsonArray rum = t.records.rum();
        // Three calls give two flag records, as the repeated value adds none; the third record is
        // the session's, which comes first.
        QCOMPARE(rum.size(), 3);
        QCOMPARE(rum[0].toObject()["type"].toString(), QStringLiteral("session"));
        QCOMPARE(rum[0].toObject()["application"].toObject()["id"].toString(),
                 QStringLiteral("5b6f0c4e-8a51-4e0e-9f7d-0d3f6a9b1c2d"));
        QCOMPARE(rum[1].toObject()["feature_flag"].toObject(),
                 (QJsonObject{{"name", "enableSuggestions"}, {"value", true}}));
        QCOMPARE(rum[2].toObject()["feature_flag"].toObject()["value"], QJsonValue(false));
        QCOMPARE(rum[2].toObject()["session"], rum[0].toObject()["session"]);
    }

    void anUnsampledSessionSendsNothing() {
        // 0.01 lies exactly on the 1 % limit and is not below it, so the session is left out. RUM
        // is still the real object here, unlike under heavy-traffic sampling; it just sends
        // nothing, not even the session record.
        TestSystem t(sequence({0.01}));
        t.system->setupLogging(false);
        QVERIFY(t.system->rum()->isReal());
        t.system->setFeatureFlagEvaluated(QStringLiteral("enableSuggestions"), true);
        t.system->rum()->addResource({QUrl("https://tarvik.com/x"), "GET", 200, {}, 5ms, {}});
        QCOMPARE(t.records.rum().size(), 0);
    }

    void requestTimingsDropQueryAndMarkFirstPartyHosts() {
        TestSystem t(sequence({0.0}));
        t.system->setupLogging(false);
        auto rum = t.system->rum();
        const QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
        // Credentials, query and fragment must all be gone from the recorded URL, while host and
        // path stay. The host is a subdomain of tarvik.com, which is enough to count as first
        // party.
        rum->addResource({QUrl("https://user:pw@api.tarvik.com/backend-api/me?code=secret#frag"),
                          "GET",
                          200,
                          start,
                          120ms,
                          {}});
        // A request that got no answer has status 0 and carries its error instead.
        rum->addResource({QUrl("https://cdn.example.net/a.png"), "GET", 0, start, 3ms,
                          Platform::Monitoring::ErrorInfo{"network", "timed out"}});
        const QJsonArray records = t.records.rum();
        // Index 0 is the session record, so the two requests are found at 1 and 2.
        QCOMPARE(records.size(), 3);
        const QJsonObject first = records[1].toObject()["resource"].toObject();
        QCOMPARE(first, (QJsonObject{{"url", "https://api.tarvik.com/backend-api/me"},
                                     {"method", "GET"},
                                     {"status_code", 200},
                                     {"start", "2023-11-14T22:13:20.000Z"},
                                     {"duration_ms", 120},
                                     {"first_party", true}}));
        const QJsonObject second = records[2].toObject()["resource"].toObject();
        QCOMPARE(second["first_party"], QJsonValue(false));
        QCOMPARE(second["error"].toObject()["message"].toString(), QStringLiteral("timed out"));
    }

    void userInformationGoesWithEveryLaterRecord() {
        TestSystem t;
        // Before set-up it is kept for the client.
        t.system->setUserInfo(std::nullopt, {{"device_id", "D1"}});
        t.system->setupLogging(false);
        const Log log = t.system->makeLog(QStringLiteral("auth"));
        log.notice("one");
        t.system->setUserInfo(QStringLiteral("user-1"), {{"auth0_id", "auth0|1"}, {"device_id", "D1"}});
        log.notice("two");
        const QJsonArray logs = t.records.logs();
        // With no user id the "id" key is left out, and the remaining details are still sent under
        // "extra_info".
        QCOMPARE(logs[0].toObject()["usr"].toObject(),
                 (QJsonObject{{"extra_info", QJsonObject{{"device_id", "D1"}}}}));
        QCOMPARE(logs[1].toObject()["usr"].toObject(),
                 (QJsonObject{{"id", "user-1"},
                              {"extra_info", QJsonObject{{"auth0_id", "auth0|1"}, {"device_id", "D1"}}}}));
        // The session record came before the user was known; later RUM records carry it.
        t.system->setFeatureFlagEvaluated(QStringLiteral("x"), true);
        QCOMPARE(t.records.rum().last().toObject()["usr"].toObject()["id"].toString(),
                 QStringLiteral("user-1"));
    }

    // The client logger is built on first use, so the threads are made to log their first record
    // together; a race there would show as a second built logger or as lost records.
    void firstRecordsFromManyThreadsBuildOneClientLogger() {
        TestSystem t;
        t.system->setupLogging(true); // heavy-traffic: draws from several threads at once too
        const Log log = t.system->makeLog(QStringLiteral("conversation"));
        constexpr int threads = 8;
        std::latch start(threads);
        std::vector<std::thread> workers;
        for (int i = 0; i < threads; ++i) {
            workers.emplace_back([&log, &start, i] {
                // Holds each worker until all eight have started, as otherwise the first could
                // build the logger before the others run.
                start.arrive_and_wait();
                for (int n = 0; n < 50; ++n)
                    log.error(QStringLiteral("worker %1").arg(i));
            });
        }
        // The workers use the log and the latch by reference, so they must be joined before either
        // goes out of scope, and before the counts are read.
        for (auto &w : workers)
            w.join();
        QCOMPARE(t.system->core()->builtLoggerCount(), 1);
        // All 400 records are expected in spite of heavy-traffic sampling, because the default
        // draw of 0.0 passes each time.
        QCOMPARE(t.records.logs().size(), threads * 50);
        auto *monitoring = dynamic_cast<MonitoringLogger *>(log.logger.get());
        QVERIFY(monitoring);
        QCOMPARE(monitoring->monitoringLogger()->name(), QStringLiteral("ios-conversation"));
        QCOMPARE(monitoring->monitoringLogger()->threshold(), Platform::Monitoring::LogLevel::notice);
        QVERIFY(monitoring->monitoringLogger()->sendsNetworkInfo());
    }

    void theLocalLogKeepsEveryRecordAtNoticeAndAboveAsSentEvenWhenNotDrawn() {
        const QTemporaryDir dir;
        const QString path = dir.filePath("vantrel.log");
        // Heavy-traffic sampling: the draws 0.5 and 0.1 send only the second record.
        TestSystem t(sequence({0.5, 0.1}), QStringLiteral("42"), path);
        // The local log is written before sampling has its say but after the threshold: the debug
        // call appears in neither place, the error only in the file, and the second notice in
        // both.
        t.system->setupLogging(true);
        const Log log = t.system->makeLog(QStringLiteral("intents"));
        log.debug("not kept");
        log.error("Cannot fetch the default model", TokenRefreshError());
        log.notice("second", {}, {{"slug", "qrm-4"}});
        QCOMPARE(t.records.logs().size(), 1);
        const QJsonArray kept = linesOf(path);
        QCOMPARE(kept.size(), 2);
        QCOMPARE(kept[0].toObject()["message"].toString(), QStringLiteral("Cannot fetch the default model"));
        QCOMPARE(kept[0].toObject()["error"].toObject()["message"].toString(),
                 QStringLiteral("refresh failed with status 401"));
        // What is kept is what the service gets, nothing more.
        QCOMPARE(kept[1].toObject(), t.records.logs()[0].toObject());
        // Readable by the owner only.
        QCOMPARE(QFile::permissions(path) & 0x0077, QFileDevice::Permissions());
    }

    void theLocalLogMovesAsideAtItsCapAndNeverFollowsALink() {
        const QTemporaryDir dir;
        const QString path = dir.filePath("vantrel.log");
        {
            // The inner scope destroys the log file object before its files are read back.
            Platform::Monitoring::LocalLogFile file(path, 100);
            for (int i = 0; i < 5; ++i)
                file.append({{"message", QStringLiteral("record %1 of some length").arg(i)}});
        }
        // 38 bytes a line: two fit under 100, so records 0-1 and 2-3 filled a file each and 4 began
        // the third; the oldest file is gone.
        QCOMPARE(linesOf(path).size(), 1);
        QCOMPARE(linesOf(path)[0].toObject()["message"].toString(),
                 QStringLiteral("record 4 of some length"));
        // Just one older file is kept, under the name with ".1" added. It starts with record 2, as
        // moving records 2-3 aside replaced the file that held 0-1.
        QCOMPARE(linesOf(path + ".1")[0].toObject()["message"].toString(),
                 QStringLiteral("record 2 of some length"));

        const QString elsewhere = dir.filePath("elsewhere");
        const QString linked = dir.filePath("linked.log");
        // Creates the link's target as an empty file; the temporary closes it at once. Its size
        // staying 0 is the proof that nothing was written through the link.
        QVERIFY(QFile(elsewhere).open(QIODevice::WriteOnly));
        QVERIFY(QFile::link(elsewhere, linked));
        Platform::Monitoring::LocalLogFile file(linked);
        file.append({{"message", "not written"}});
        QCOMPARE(QFile(elsewhere).size(), 0);
    }

    // Only a plain file keeps the log. A FIFO at its path, read or not, is refused at once: the app
    // logs on without its local log and says so once on standard error. The logging runs in a child,
    // so that an open waiting on the FIFO fails the test when the child times out.
    void theLocalLogRefusesAFifoWithoutWaiting_data() {
        // Qt Test runs the function of the same name without "_data" once for each row, with the
        // column fetched by name.
        QTest::addColumn<QString>("standing");
        QTest::newRow("plain file") << "file";
        QTest::newRow("FIFO without a reader") << "fifo";
        QTest::newRow("FIFO with a reader") << "read fifo";
    }
    void theLocalLogRefusesAFifoWithoutWaiting() {
        QFETCH(QString, standing);
        const bool plain = standing == u"file";
        const QTemporaryDir dir;
        const QString path = dir.filePath("vantrel.log");
        const QByteArray name = QFile::encodeName(path);
        if (!plain)
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        // Reads nothing while the child runs: whatever the child wrote stays in the FIFO.
        const int reader =
            standing == u"read fifo" ? ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
        // A failing QCOMPARE returns from the test function at once, so the descriptor is closed
        // by a guard and not by a call at the end. Where no reader was opened it is -1 and nothing
        // is closed.
        const auto closeReader = qScopeGuard([reader] {
            if (reader >= 0)
                ::close(reader);
        });
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("VANTREL_TEST_LOCAL_LOG"), path);
        const auto child =
            TestSupport::runDeathScenario(QStringLiteral("twoNoticesInTheLocalLog"), environment);
        // Refusing the path must not disturb logging itself, so the child is expected to end
        // normally in all three rows.
        QVERIFY2(!child.crashed && child.exitCode == 0, qPrintable(child.standardError));
        const QString refusal =
            QStringLiteral("vantrel: cannot keep the log in %1: not a plain file").arg(path);
        // The child logs two notices, so a count of one shows that the refusal is not repeated for
        // each record.
        QCOMPARE(child.standardError.count(refusal), plain ? 0 : 1);
        if (plain)
            QCOMPARE(linesOf(path).size(), 2);
        if (reader >= 0) {
            char byte = 0;
            // The child has ended, so an empty FIFO without a writer reads as end of file, 0. A
            // single byte left by the child would give 1.
            QCOMPARE(::read(reader, &byte, 1), ssize_t(0));
        }
    }

    void sharedFacadeIsSetUpByTheTestMainAndSendsNothing() {
        // Depends on the test main having set up the shared system. This test must not do so
        // itself, since a second set-up stops the process.
        QVERIFY(LoggingSystem::shared().isConfigured());
        Log::main().critical("from the shared facade");
        Log::appState().notice("state");
        Log::setUserInfo(QStringLiteral("u"), {{"device_id", "D"}});
        Log::setFeatureFlagEvaluated(QStringLiteral("flag"), true);
        QVERIFY(Platform::Monitoring::globalRum()->isReal());
        // The shared system keeps this user for the rest of the process; the tests with a
        // TestSystem of their own are not touched by it.
        QVERIFY(LoggingSystem::shared().core()->userInfo().id == QStringLiteral("u"));
        QCOMPARE(LoggingSystem::shared().core()->droppedLogCount(), std::size_t(0));
        // A new Log for the same category gets its own logger object; copies share theirs.
        const Log main2(QStringLiteral("main"));
        QVERIFY(main2.logger != Log::main().logger);
    }

    void loggingBeforeSetupStopsTheProcess_data() {
        QTest::addColumn<QString>("scenario");
        QTest::newRow("Log.main") << "logBeforeSetup";
        QTest::newRow("category logger") << "categoryLoggerBeforeSetup";
    }
    void loggingBeforeSetupStopsTheProcess() {
        QFETCH(QString, scenario);
        // The special environment keeps the child's test main from setting up logging; with it set
        // up, neither scenario would stop.
        const auto child = TestSupport::runDeathScenario(scenario, TestSupport::withoutLoggingSetup());
        QVERIFY2(child.crashed, qPrintable(child.standardError));
        // A crash alone could have another cause, so the message is checked as well to tie it to
        // the missing set-up.
        QVERIFY2(child.standardError.contains("Must configure logging before attempting to log."),
                 qPrintable(child.standardError));
    }

    void settingUpTwiceStopsTheProcess_data() {
        QTest::addColumn<QString>("scenario");
        QTest::newRow("with sampling") << "setupTwiceWithSampling";
        QTest::newRow("without sampling") << "setupTwiceWithoutSampling";
    }
    void settingUpTwiceStopsTheProcess() {
        QFETCH(QString, scenario);
        // Runs with the normal environment, so the child's test main does the first set-up and the
        // scenario the second. Both values of the sampling argument are tried, as neither may get
        // past the check.
        const auto child = TestSupport::runDeathScenario(scenario);
        QVERIFY2(child.crashed, qPrintable(child.standardError));
        QVERIFY2(child.standardError.contains("Attempting to configure logging twice."),
                 qPrintable(child.standardError));
    }
};

VANTREL_TEST_CLASS(LoggingTest)
#include "LoggingTest.moc"
