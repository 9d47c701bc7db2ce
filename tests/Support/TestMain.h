#pragma once
// The main function of every QtTest program: a private home and app data folder per run, and the
// hook for fatal-path scenarios (see DeathTest.h).
#include <QTest>

namespace TestSupport {
// Points HOME and the XDG folders at a fresh temporary folder and turns on Qt's test paths, so no
// test reads or writes the developer's own files. Call before the application object exists.
void prepareEnvironment();
// Runs once the application object exists: shared set-up for every test program, among it the
// logging set-up (Logging::Log::setupLogging(false), no endpoints), skipped when VANTREL_TEST_LOGGING
// is "off".
void prepareApplication();
// Lets posted calls, deferred deletes and the jobs on Qt's global thread pool (waited for up to ten
// seconds) finish: after the tests, so that the leak check reports only frames that would never
// resume, and within a test, so that it ends with no work of its own still running.
void drainEvents();
// When this process was started as a fatal-path child, runs the named scenario and exits.
void runDeathScenarioIfRequested();
} // namespace TestSupport

#define VANTREL_TEST_MAIN_IMPL(AppType, TestObject)                                                          \
    int main(int argc, char **argv) {                                                                        \
        TestSupport::prepareEnvironment();                                                                   \
        AppType app(argc, argv);                                                                             \
        TestSupport::prepareApplication();                                                                   \
        TestSupport::runDeathScenarioIfRequested();                                                          \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        const int status = QTest::qExec(&tc, argc, argv);                                                    \
        TestSupport::drainEvents();                                                                          \
        return status;                                                                                       \
    }

// For tests without fonts or views.
#define VANTREL_TEST_MAIN(TestObject) VANTREL_TEST_MAIN_IMPL(QCoreApplication, TestObject)
// For tests that touch fonts, text layout or images.
#define VANTREL_GUI_TEST_MAIN(TestObject) VANTREL_TEST_MAIN_IMPL(QGuiApplication, TestObject)
