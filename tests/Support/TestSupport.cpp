#include "DeathTest.h"
#include "TestMain.h"

#include "Logging/Log.h"
#include "Platform/Async/PendingWork.h"
#include "Platform/Memory/AllocatorSetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace TestSupport {
namespace {

QMap<QString, std::function<void()>> &scenarios() {
    static QMap<QString, std::function<void()>> map;
    return map;
}

constexpr auto scenarioVariable = "VANTREL_DEATH_SCENARIO";
constexpr auto loggingVariable = "VANTREL_TEST_LOGGING";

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
    qputenv("XDG_DATA_HOME", path + "/.local/share");
    qputenv("XDG_CONFIG_HOME", path + "/.config");
    qputenv("XDG_CACHE_HOME", path + "/.cache");
    QStandardPaths::setTestModeEnabled(true);
}

void prepareApplication() {
    QCoreApplication::setOrganizationName("Tarvik");
    QCoreApplication::setApplicationName("Vantrel");
    // Logging is set up once per test program, with no endpoints: tests send nothing through the
    // Log statics. A fatal-path child that must start unconfigured runs with the variable "off".
    if (qEnvironmentVariable(loggingVariable) != QLatin1String("off"))
        Logging::Log::setupLogging(false);
}

void drainEvents() {
    Platform::finishPendingWork();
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
    std::exit(0);
}

ChildResult runDeathScenario(const QString &name, const QProcessEnvironment &extraEnvironment) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(extraEnvironment);
    env.insert(scenarioVariable, name);
    // The child dies on purpose: no sanitizer report of what it leaves behind.
    QString sanitizerOptions = QStringLiteral("detect_leaks=0:handle_abort=0");
    if (extraEnvironment.contains(QStringLiteral("ASAN_OPTIONS")))
        sanitizerOptions += u':' + extraEnvironment.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), sanitizerOptions);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    ChildResult result;
    if (!child.waitForFinished(30000)) {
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

DeathScenarioRegistrar::DeathScenarioRegistrar(const char *name, std::function<void()> body) {
    scenarios().insert(QString::fromLatin1(name), std::move(body));
}

} // namespace TestSupport
