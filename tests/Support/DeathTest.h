#pragma once
// Fatal paths (qFatal, abort) and paths that may hang cannot run inside the test process: the test
// re-runs its own binary as a child with VANTREL_DEATH_SCENARIO naming a scenario registered with
// VANTREL_DEATH_SCENARIO(name), and checks how the child ended.
#include <QProcessEnvironment>
#include <QString>
#include <functional>

namespace TestSupport {

struct ChildResult {
    bool crashed = false; // ended by a signal (qFatal aborts)
    int exitCode = 0;
    QString standardError;
};

// Runs the scenario in a child copy of this test program and waits for it (30 s at most).
// extraEnvironment is added to the child's environment (its ASAN_OPTIONS to the child's own: no leak
// check, no abort handling); VANTREL_TEST_LOGGING=off there skips the shared logging set-up (for
// "logging before set-up" scenarios).
ChildResult runDeathScenario(const QString &name, const QProcessEnvironment &extraEnvironment = {});

// The environment that makes a fatal-path child start with logging not set up.
QProcessEnvironment withoutLoggingSetup();

class DeathScenarioRegistrar {
public:
    DeathScenarioRegistrar(const char *name, std::function<void()> body);
};

} // namespace TestSupport

#define VANTREL_DEATH_SCENARIO(name)                                                                         \
    static void deathScenario_##name();                                                                      \
    static const TestSupport::DeathScenarioRegistrar deathScenarioRegistrar_##name(#name,                    \
                                                                                   deathScenario_##name);    \
    static void deathScenario_##name()
