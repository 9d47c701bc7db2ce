/*
 * Runs one registered test class or one fatal-path scenario per process. Registrars fill two maps
 * keyed by name; runTestClass looks the class up, prepares the environment and then the
 * application, and either hands over to the scenario named in the environment, which ends the
 * process, or runs the class. runDeathScenario starts this same program again with a scenario's
 * name in its environment, so the child goes through the same steps up to that choice.
 */
#include "Await.h"
#include "DeathTest.h"
#include "TestMain.h"

#include "Logging/Log.h"
#include "Platform/Async/PendingWork.h"
#include "Platform/Launch/BundleInfo.h"
#include "Platform/Memory/AllocatorSetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace TestSupport {
namespace {

QMap<QString, std::function<void()>> &scenarios() {
    static QMap<QString, std::function<void()>> map;
    return map;
}

constexpr auto scenarioVariable = "VANTREL_DEATH_SCENARIO";
constexpr auto loggingVariable = "VANTREL_TEST_LOGGING";
constexpr auto testClassOption = "--test-class";

struct TestClass {
    ApplicationKind kind;
    TestClassRegistrar::Factory make;
    const char *sourceFile;
};

// A local static is built on first use, so a registrar that runs during the static initialisation
// of another source file finds the map ready, whatever the order.
QMap<QString, TestClass> &testClasses() {
    static QMap<QString, TestClass> map;
    return map;
}

QString &runningClass() {
    static QString name;
    return name;
}

// Takes "--test-class <Class>" out of the arguments, which then go to QTest::qExec as they are.
QString takeTestClassOption(int &argc, char **argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], testClassOption) != 0)
            continue;
        const QString name = QString::fromLocal8Bit(argv[i + 1]);
        // Moves the rest down by two, with the null pointer that ends argv: for argc 5 and i 1, j
        // runs from 1 to 3 and the null in argv[5] lands in argv[3], which fits the new argc of 3.
        for (int j = i; j + 2 <= argc; ++j)
            argv[j] = argv[j + 2];
        argc -= 2;
        return name;
    }
    return {};
}

void listTestClasses(FILE *stream) {
    for (auto it = testClasses().cbegin(); it != testClasses().cend(); ++it)
        std::fprintf(stream, "  %s\n", qPrintable(it.key()));
}

} // namespace

void prepareEnvironment() {
    // The allocator as the app sets it up; nothing under the sanitizers, whose allocator is not glibc's.
    Platform::setUpAllocator();
    // Lives until the process ends; removed at exit.
    static QTemporaryDir home(QDir::tempPath() + "/vantrel-test-XXXXXX");
    if (!home.isValid()) {
        std::fprintf(stderr, "cannot create a temporary home folder\n");
        std::exit(2);
    }
    const QByteArray path = home.path().toUtf8();
    qputenv("HOME", path);
    // The XDG folders are set one by one because values inherited from the caller would otherwise
    // win over HOME.
    qputenv("XDG_DATA_HOME", path + "/.local/share");
    qputenv("XDG_CONFIG_HOME", path + "/.config");
    qputenv("XDG_CACHE_HOME", path + "/.cache");
    QStandardPaths::setTestModeEnabled(true);
}

void prepareApplication() {
    // Named and versioned as the app is, so what reads the version reads the app's.
    Platform::setApplicationIdentity();
    // Logging is set up once per test program, with no endpoints: tests send nothing through the
    // Log statics. A fatal-path child that must start unconfigured runs with the variable "off".
    if (qEnvironmentVariable(loggingVariable) != QLatin1String("off"))
        Logging::Log::setupLogging(false);
}

void drainEvents() {
    Platform::finishPendingWork(std::chrono::milliseconds(eventWaitMs));
}

void runDeathScenarioIfRequested() {
    const QString name = qEnvironmentVariable(scenarioVariable);
    if (name.isEmpty())
        return;
    const auto it = scenarios().constFind(name);
    if (it == scenarios().constEnd()) {
        std::fprintf(stderr, "unknown death scenario %s\n", qPrintable(name));
        std::exit(3);
    }
    (*it)();
    // Reached when the scenario returns instead of ending the process; exiting here keeps the
    // child from running the test class.
    std::exit(0);
}

ChildResult runDeathScenario(const QString &name, const QProcessEnvironment &extraEnvironment) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(extraEnvironment);
    // Inserted after the caller's variables, so they cannot replace the scenario's name.
    env.insert(scenarioVariable, name);
    // The child dies on purpose: no sanitizer report of what it leaves behind.
    QString sanitizerOptions = QStringLiteral("detect_leaks=0:handle_abort=0");
    // The caller's options go last because the sanitizer lets a later value win: "detect_leaks=1"
    // gives "detect_leaks=0:handle_abort=0:detect_leaks=1", which turns leak detection on again.
    if (extraEnvironment.contains(QStringLiteral("ASAN_OPTIONS")))
        sanitizerOptions += u':' + extraEnvironment.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), sanitizerOptions);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), testClassArguments());
    ChildResult result;
    if (!child.waitForFinished(eventWaitMs)) {
        // A child stopped here is reported as crashed with exit code -1, so the text in
        // standardError is what tells it from a real crash.
        child.kill();
        child.waitForFinished();
        result.crashed = true;
        result.exitCode = -1;
        result.standardError = "child timed out";
        return result;
    }
    result.crashed = child.exitStatus() == QProcess::CrashExit;
    result.exitCode = child.exitCode();
    result.standardError = QString::fromUtf8(child.readAllStandardError());
    return result;
}

QProcessEnvironment withoutLoggingSetup() {
    QProcessEnvironment env;
    env.insert(loggingVariable, QStringLiteral("off"));
    return env;
}

TestClassRegistrar::TestClassRegistrar(const char *name, ApplicationKind kind, Factory make,
                                       const char *sourceFile) {
    // insert replaces an entry with the same key, so class names must be unique within a program.
    testClasses().insert(QString::fromLatin1(name), TestClass{kind, make, sourceFile});
}

QStringList testClassArguments() {
    if (runningClass().isEmpty())
        return {};
    return {QString::fromLatin1(testClassOption), runningClass()};
}

int runTestClass(int argc, char **argv) {
    QString name = takeTestClassOption(argc, argv);
    if (name.isEmpty() && testClasses().size() == 1)
        name = testClasses().firstKey();
    const auto found = testClasses().constFind(name);
    if (found == testClasses().constEnd()) {
        std::fprintf(stderr, "%s: name one test class with %s <Class>; this program has:\n",
                     name.isEmpty() ? "no test class given" : qPrintable("unknown test class " + name),
                     testClassOption);
        listTestClasses(stderr);
        return 2;
    }
    // Stored after the default is applied, so a child is given its class by name even if this run
    // was not.
    runningClass() = name;
    prepareEnvironment();
    std::unique_ptr<QCoreApplication> app;
    if (found->kind == ApplicationKind::Gui)
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    prepareApplication();
    // A scenario needs the application and logging set-up done, and a child must end here, before
    // a test object is made.
    runDeathScenarioIfRequested();
    const std::unique_ptr<QObject> testObject = found->make();
    QTest::setMainSourcePath(found->sourceFile);
    const int status = QTest::qExec(testObject.get(), argc, argv);
    // The test object and the application are both still alive here, so work that refers to them
    // can finish; on return the test object is destroyed first.
    drainEvents();
    return status;
}

DeathScenarioRegistrar::DeathScenarioRegistrar(const char *name, std::function<void()> body) {
    scenarios().insert(QString::fromLatin1(name), std::move(body));
}

} // namespace TestSupport
