#pragma once
// Test classes and the main function of the test programs. A test program holds the test classes of
// one module or area; each run executes one class (`<program> --test-class <Class>`), so CTest keeps
// one entry, label, time-out and leak check per class. Every run gets a private home and app data
// folder and the hook for fatal-path scenarios (see DeathTest.h).
#include <QObject>
#include <QTest>

#include <memory>

namespace TestSupport {
// Points HOME and the XDG folders at a fresh temporary folder and turns on Qt's test paths, so no
// test reads or writes the developer's own files. Call before the application object exists.
void prepareEnvironment();
// Runs once the application object exists: shared set-up for every test program, among it the
// logging set-up (Logging::Log::setupLogging(false), no endpoints), skipped when VANTREL_TEST_LOGGING
// is "off".
void prepareApplication();
// Lets posted calls, deferred deletes and the jobs on Qt's global thread pool (waited for up to
// eventWaitMs, with a warning naming what is left if that passes) finish: after the tests, so that the
// leak check reports only frames that would never resume, and within a test, so that it ends with no
// work of its own still running.
void drainEvents();
// When this process was started as a fatal-path child, runs the named scenario and exits.
void runDeathScenarioIfRequested();

// The application object a test class runs under.
enum class ApplicationKind {
    Core, // tests without fonts or views
    Gui,  // tests that touch fonts, text layout, images or views
};

// Adds a test class to the program's registry; made by VANTREL_TEST_CLASS.
class TestClassRegistrar {
public:
    using Factory = std::unique_ptr<QObject> (*)();
    TestClassRegistrar(const char *name, ApplicationKind kind, Factory make, const char *sourceFile);
};

// The shared main: picks the class named by --test-class (or the only one registered), makes its
// application object, runs it through QTest::qExec with the remaining arguments and drains events.
int runTestClass(int argc, char **argv);
// The arguments that select the running class, for a child copy of this program.
QStringList testClassArguments();
} // namespace TestSupport

#define VANTREL_TEST_CLASS_IMPL(Kind, TestObject)                                                            \
    static const TestSupport::TestClassRegistrar testClassRegistrar_##TestObject(                            \
        #TestObject, TestSupport::ApplicationKind::Kind,                                                     \
        []() -> std::unique_ptr<QObject> { return std::make_unique<TestObject>(); }, __FILE__);

// For tests without fonts or views.
#define VANTREL_TEST_CLASS(TestObject) VANTREL_TEST_CLASS_IMPL(Core, TestObject)
// For tests that touch fonts, text layout or images.
#define VANTREL_GUI_TEST_CLASS(TestObject) VANTREL_TEST_CLASS_IMPL(Gui, TestObject)
