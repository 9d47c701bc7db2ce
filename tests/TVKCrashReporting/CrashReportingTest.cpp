// Crash reporting: the facade's rules, the report a fatal signal leaves behind (in a
// child process that really dies, a stack overflow included) or not (a full disk), a second fatal
// signal while the first is handled, and the report's delivery at the next start to the emulator's
// crash intake.
#include "TVKCrashReporting/CrashReporting.h"
#include "Emulator/Server.h"
#include "Platform/Launch/BundleInfo.h"
#include "Support/Await.h"
#include "Support/DeathTest.h"
#include "Support/FileSizeLimit.h"
#include "Support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <unistd.h>

using namespace TVKCrashReporting;
using Platform::CrashReporting::CrashReportingClient;
using Platform::CrashReporting::User;

namespace {

// The tests of fatal signals work in two processes: a scenario sets up reporting in a child and
// dies there, and the parent then examines what the child left in the reports directory. These
// variables carry the test's choices into the child, and that directory is the way back. Delivery
// is checked in the parent, by starting a client on the same directory against the emulator. The
// rules of the facade need no death and are tested in-process, with a recording reporter or a
// client that is not started.
constexpr auto directoryVariable = "VANTREL_TEST_CRASH_DIR";
constexpr auto signalVariable = "VANTREL_TEST_CRASH_SIGNAL";
constexpr auto secondFaultVariable = "VANTREL_TEST_SECOND_FAULT";
constexpr auto roomVariable = "VANTREL_TEST_CRASH_DISK_ROOM"; // bytes a file may hold when the signal comes

// Keeps the calls as text in the order they came, so that a test can compare a whole sequence at
// once. A missing id is written as "-" and the extra info as compact JSON: no id with device D
// gives setUser - {"device_id":"D"}.
class FakeReporter final : public CrashReporter {
public:
    QStringList calls;
    void start() override { calls << "start"; }
    void setUser(const std::optional<QString> &id, const QJsonObject &extraInfo) override {
        calls << "setUser " + id.value_or("-") + " " +
                     QJsonDocument(extraInfo).toJson(QJsonDocument::Compact);
    }
};

// A file that cannot be opened or parsed gives an empty object, so the caller's comparison of a
// field fails instead of the helper.
QJsonObject readJson(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Address 64 lies in the first page, which a process normally has not mapped, so the write raises
// a real SIGSEGV. The volatile access keeps the compiler from dropping the store.
void invalidWrite() {
    volatile int *address = reinterpret_cast<volatile int *>(std::uintptr_t(64));
    *address = 1;
}

// Read anew in each call, so the compiler cannot take the recursion for endless and reshape it.
volatile bool deeper = true;

// Each call takes at least 1 KiB, so a stack of 8 MiB is used up before depth 8192. The addition
// left to do after the inner call keeps it from being a tail call, which could be turned into a
// loop that uses no stack.
int exhaustStack(int depth) {
    volatile char frame[1024];
    frame[0] = char(depth);
    return deeper ? exhaustStack(depth + 1) + frame[0] : 0;
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

} // namespace

// The app's start-up order with the process-wide facade, then a fatal signal.
VANTREL_DEATH_SCENARIO(crashAfterSetup) {
    // With no address the child sends nothing, and its report stays for the parent to find.
    Platform::CrashReporting::Options options = RemoteCrashReporter::options(QUrl());
    options.reportsDirectory = qEnvironmentVariable(directoryVariable);
    CrashReportingService::configureShared(options);
    CrashReporting::setUserInfo(QStringLiteral("ignored"), {{"device_id", "before setup"}});
    CrashReporting::setup();
    CrashReporting::setUserInfo(std::nullopt, {{"device_id", "D1"}});
    CrashReporting::setUserInfo(QStringLiteral("user-1"), {{"auth0_id", "auth0|1"}, {"device_id", "D1"}});
    // This last call decides the user in the report: the parent expects
    // {"data":{"device_id":"D1"}}, with neither the id nor the auth0_id of the call before.
    CrashReporting::setUserInfo(std::nullopt, {{"device_id", "D1"}}); // signed out
    // Declared outside the if so that the limit is still in force when the signal comes, and set
    // only after the set-up, so that the set-up itself runs without it.
    std::optional<TestSupport::FileSizeLimit> fullDisk;
    if (qEnvironmentVariableIsSet(roomVariable))
        fullDisk.emplace(qEnvironmentVariableIntValue(roomVariable));
    const QString how = qEnvironmentVariable(signalVariable);
    if (how == "abort")
        std::abort();
    // qFatal logs its message and then aborts, so the report names SIGABRT.
    if (how == "qFatal")
        qFatal("Attempting to configure logging twice.");
    if (how == "fault")
        invalidWrite(); // a real one, not a raised signal
    // The thread's stack is full when this SIGSEGV arrives, so a handler can run only on a stack
    // of its own.
    if (how == "overflow")
        exhaustStack(0);
    // Any other value, an unset variable included, ends as SIGILL.
    const int signal = how == "SIGSEGV"  ? SIGSEGV
                       : how == "SIGBUS" ? SIGBUS
                       : how == "SIGFPE" ? SIGFPE
                                         : SIGILL;
    std::raise(signal);
}

// The handler that was there before ours misbehaves once ours hands it the abort: it faults itself, so
// the second signal comes on the thread that handles the first, or it hangs while another thread faults.
std::atomic<bool> abortHandedOn{false};

VANTREL_DEATH_SCENARIO(secondFault) {
    // Static, so that the handler below can read it: a lambda used as a signal handler may capture
    // nothing. It is also set before any signal can come, which keeps the environment lookup out
    // of the handler.
    static const bool elsewhere = qEnvironmentVariable(secondFaultVariable) == "another thread";
    struct sigaction faulty {};
    faulty.sa_handler = [](int) {
        if (!elsewhere)
            invalidWrite();
        // Reached only in the "another thread" case. The flag releases the waiting thread, and the
        // loop is needed because pause() returns after any handled signal.
        abortHandedOn.store(true);
        for (;;)
            ::pause();
    };
    sigemptyset(&faulty.sa_mask);
    // Must come before client.start(), so that the client finds this handler already in place and
    // has it to hand the abort to.
    sigaction(SIGABRT, &faulty, nullptr);
    // In the same-thread case the flag is never set and this thread just spins until the process
    // ends. Without detach() the temporary's destructor would call std::terminate, and the process
    // would abort before the client has started.
    std::thread([] {
        while (!abortHandedOn.load())
            std::this_thread::yield();
        invalidWrite();
    }).detach();
    Platform::CrashReporting::Options options = RemoteCrashReporter::options(QUrl());
    options.reportsDirectory = qEnvironmentVariable(directoryVariable);
    CrashReportingClient client;
    client.start(options);
    std::abort();
}

class CrashReportingTest : public QObject {
    Q_OBJECT

private slots:
    void setUserInfoBeforeSetupHasNoEffect() {
        auto reporter = std::make_shared<FakeReporter>();
        int made = 0;
        // The factory hands out the same fake each time, so its list runs on across both set-ups:
        // start, setUser, start. The counter shows that the factory runs once per setup() and not
        // for the early setUserInfo().
        CrashReportingService service([&] {
            ++made;
            return reporter;
        });
        service.setUserInfo(QStringLiteral("u"), {{"device_id", "D"}});
        QVERIFY(!service.reporter());
        QVERIFY(reporter->calls.isEmpty());
        service.setup();
        service.setUserInfo(std::nullopt, {{"device_id", "D"}});
        QCOMPARE(made, 1);
        QCOMPARE(reporter->calls, (QStringList{"start", "setUser - {\"device_id\":\"D\"}"}));
        // A second set-up makes a new reporter and starts it again.
        service.setup();
        QCOMPARE(made, 2);
        QCOMPARE(reporter->calls.last(), QStringLiteral("start"));
    }

    void signingOutReplacesTheUserByOneWithOnlyTheDeviceId() {
        CrashReportingClient client;
        RemoteCrashReporter reporter(RemoteCrashReporter::options(QUrl()), &client);
        QVERIFY(!client.user());
        reporter.setUser(QStringLiteral("user-1"), {{"auth0_id", "auth0|1"}, {"device_id", "D1"}});
        QCOMPARE(*client.user(),
                 (User{QStringLiteral("user-1"), {{"auth0_id", "auth0|1"}, {"device_id", "D1"}}}));
        // The new user replaces the old one as a whole; merging the extra info would leave
        // auth0_id behind.
        reporter.setUser(std::nullopt, {{"device_id", "D1"}});
        QCOMPARE(*client.user(), (User{std::nullopt, {{"device_id", "D1"}}}));
    }

    void optionsComeFromTheDeployment() {
        Platform::DeploymentConfig config = Platform::DeploymentConfig::defaults();
        config.crashEndpoint = QUrl("https://crash.example.test/intake/crash");
        const auto options = RemoteCrashReporter::options(config);
        QCOMPARE(options.dsn, config.crashEndpoint);
        // Off here although a default-constructed Options has it on, as the next check shows, so
        // it is RemoteCrashReporter that turns it off.
        QVERIFY(!options.captureFailedRequests);
        QVERIFY(Platform::CrashReporting::Options().captureFailedRequests); // the client's default
    }

    void aFatalSignalLeavesAReportThatTheNextStartSends_data() {
        // "how" is what the child is told to do and "signal" the name its report must carry. They
        // differ where the signal is a consequence: a stack overflow, for one, is reported as
        // SIGSEGV.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("signal");
        QTest::newRow("SIGSEGV") << "SIGSEGV"
                                 << "SIGSEGV";
        QTest::newRow("invalid write") << "fault"
                                       << "SIGSEGV";
        QTest::newRow("abort") << "abort"
                               << "SIGABRT";
        QTest::newRow("qFatal") << "qFatal"
                                << "SIGABRT";
        QTest::newRow("SIGBUS") << "SIGBUS"
                                << "SIGBUS";
        QTest::newRow("SIGFPE") << "SIGFPE"
                                << "SIGFPE";
        QTest::newRow("SIGILL") << "SIGILL"
                                << "SIGILL";
        QTest::newRow("stack overflow") << "overflow"
                                        << "SIGSEGV";
    }
    void aFatalSignalLeavesAReportThatTheNextStartSends() {
        QFETCH(QString, how);
        QFETCH(QString, signal);
        QTemporaryDir reports;
        QProcessEnvironment env;
        env.insert(directoryVariable, reports.path());
        env.insert(signalVariable, how);
        // The handlers run on the client's own stack, as in a build without the sanitizer.
        env.insert("ASAN_OPTIONS", "use_sigaltstack=0");
        // Taken before the child starts, as the lower bound for the report's time. Both are whole
        // seconds, and the check below allows one more on either side.
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        const auto child = TestSupport::runDeathScenario("crashAfterSetup", env);
        // A sanitizer's own handler, to which ours hands the signal on, may end with exit code 1.
        QVERIFY2(child.crashed || child.exitCode != 0, qPrintable(child.standardError));

        const QStringList files = QDir(reports.path()).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QVERIFY(files[0].startsWith("crash-") && files[0].endsWith(".crash.json"));
        const QString path = QDir(reports.path()).filePath(files[0]);
        // The mask covers the group's and the others' permission bits: the report holds user data,
        // so only its owner may have access.
        QCOMPARE(QFile::permissions(path) & 0x0077, QFileDevice::Permissions());
        const QJsonObject report = readJson(path);
        QCOMPARE(report["type"].toString(), QStringLiteral("crash"));
        QCOMPARE(report["signal"].toString(), signal);
        // Only the sign is checked, as the numbers differ between platforms: SIGBUS is 7 on x86
        // Linux and 10 on macOS.
        QVERIFY(report["signal_number"].toInt() > 0);
        const qint64 time = report["time"].toInteger();
        QVERIFY(time >= before - 1 && time <= QDateTime::currentSecsSinceEpoch() + 1);
        QCOMPARE(report["user"].toObject(), (QJsonObject{{"data", QJsonObject{{"device_id", "D1"}}}}));
        const QJsonObject context = report["context"].toObject();
        QCOMPARE(context["environment"].toString(), QStringLiteral("release"));
        QCOMPARE(context["application"].toString(), QStringLiteral("Vantrel"));
        // Ends the test here if there is no version, before the next line dereferences it.
        QVERIFY(Platform::bundleVersion());
        QCOMPARE(context["release"].toString(), *Platform::bundleVersion());

        // The next start sends it to the intake and removes it.
        Emulator::Server server;
        CrashReportingClient client;
        Platform::CrashReporting::Options options =
            RemoteCrashReporter::options(QUrl(server.intakeUrl().toString() + "/crash"));
        options.reportsDirectory = reports.path();
        client.start(options);
        // start() sends in the background, so both the arrival and the removal of the file have to
        // be waited for.
        QTRY_COMPARE_WITH_TIMEOUT(server.telemetry("crash").size(), 1, TestSupport::eventWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(QDir(reports.path()).entryList(QDir::Files).isEmpty(),
                                 TestSupport::eventWaitMs);
        QJsonObject sent = server.telemetry("crash")[0].toObject();
        // The upload adds one field, "date", made from the report's "time" in UTC with
        // milliseconds. take() removes it, so that what remains must equal the file exactly.
        QCOMPARE(sent.take("date").toString(),
                 QDateTime::fromSecsSinceEpoch(time, Qt::UTC).toString(Qt::ISODateWithMs));
        QCOMPARE(sent, report);
    }

    void aSecondFatalSignalEndsTheProcess_data() {
        QTest::addColumn<QString>("where");
        QTest::newRow("on the thread handling the first") << "same thread";
        QTest::newRow("on another thread") << "another thread";
    }
    void aSecondFatalSignalEndsTheProcess() {
        QFETCH(QString, where);
        QTemporaryDir reports;
        QProcessEnvironment env;
        env.insert(directoryVariable, reports.path());
        env.insert(secondFaultVariable, where);
        const auto child = TestSupport::runDeathScenario("secondFault", env);
        // Ended by the second signal, not hanging until the time-out.
        QVERIFY2(child.crashed && child.exitCode == SIGSEGV, qPrintable(child.standardError));
        // One report, naming the first signal: the second neither adds a file nor overwrites the
        // one already written.
        const QStringList files = QDir(reports.path()).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QCOMPARE(readJson(QDir(reports.path()).filePath(files[0]))["signal"].toString(),
                 QStringLiteral("SIGABRT"));
    }

    // A report the disk has no room for is not kept: a cut one would be no report at all.
    void aFullDiskLeavesNoReport() {
        QTemporaryDir reports;
        QProcessEnvironment env;
        env.insert(directoryVariable, reports.path());
        env.insert(signalVariable, "abort");
        // 40 bytes cannot hold a report: {"type":"crash","signal":"SIGABRT" alone takes 34, and
        // the number, time, user and context are still to come.
        env.insert(roomVariable, "40");
        const auto child = TestSupport::runDeathScenario("crashAfterSetup", env);
        QVERIFY2(child.crashed || child.exitCode != 0, qPrintable(child.standardError));
        // Hidden files are listed too, so a leftover partial file under a hidden name would also
        // fail the test.
        QCOMPARE(QDir(reports.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void reportsStayWhileTheIntakeIsDownOrUnconfigured() {
        QTemporaryDir reports;
        const QString report = reports.filePath("crash-1-2.crash.json");
        writeFile(report, R"({"type":"crash","signal":"SIGABRT","signal_number":6,"time":1700000000,)"
                          R"("context":{},"user":null})");
        writeFile(reports.filePath("crash-1-3.crash.json"), "{\"type\":\"cra"); // torn: never sent
        writeFile(reports.filePath("crash-9-9.tmp"), "{");                      // half-written

        CrashReportingClient client;
        Platform::CrashReporting::Options options = RemoteCrashReporter::options(QUrl());
        options.reportsDirectory = reports.path();
        client.start(options); // no address: kept
        QCOMPARE(TestSupport::awaitTask(client.sendPendingReports()), 0);
        // The torn report still counts here: with no address no send has tried it yet. The
        // half-written .tmp file is not a report, and it is gone after the start.
        QCOMPARE(client.pendingReports().size(), 2);
        QVERIFY(!QFile::exists(reports.filePath("crash-9-9.tmp")));

        Emulator::Server server;
        Emulator::Fault unavailable;
        unavailable.status = 503;
        server.setFault("intakeCrash", unavailable);
        options.dsn = QUrl(server.intakeUrl().toString() + "/crash");
        // A new client stands for each new run of the app, since it is the start that sends what
        // earlier runs left.
        CrashReportingClient down;
        down.start(options);
        QTRY_COMPARE_WITH_TIMEOUT(server.requests("intakeCrash").size(), 1, TestSupport::eventWaitMs);
        // A second upload would show only once it has crossed the socket: a real while for it.
        QTest::qWait(200);
        QCOMPARE(server.requests("intakeCrash").size(), 1); // stops at the first refusal
        QVERIFY(QFile::exists(report));

        server.clearFaults();
        CrashReportingClient up;
        up.start(options);
        QTRY_COMPARE_WITH_TIMEOUT(server.telemetry("crash").size(), 1, TestSupport::eventWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(report), TestSupport::eventWaitMs);
        // The report's time, 1700000000 seconds after the epoch, written as a UTC date.
        QCOMPARE(server.telemetry("crash")[0].toObject()["date"].toString(),
                 QStringLiteral("2023-11-14T22:13:20.000Z"));
        // The torn report was moved aside, not sent and not retried.
        QCOMPARE(client.pendingReports().size(), 0);
        // The added suffix means the name no longer ends in .crash.json, and the first client,
        // which counted two reports before, now finds none in the same directory.
        QCOMPARE(QDir(reports.path()).entryList({"crash-1-3.crash.json.corrupt-*"}, QDir::Files).size(), 1);
    }
};

VANTREL_TEST_CLASS(CrashReportingTest)
#include "CrashReportingTest.moc"
