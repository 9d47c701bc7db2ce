#pragma once
// The start every benchmark group shares. One program holds the groups (one source or a few each);
// a run executes one group (`<program> --group <group>`), with the application object and set-up that
// group's benchmarks need: the app's allocator thresholds (a benchmark measures the code as the app
// runs it), the Qt application the measured code needs, quiet logging, then Google Benchmark with its
// own command line. Deferred deletes run before the end, so the leak check of the smoke run reports
// only real leaks.
//
// A source ends with its group: `VANTREL_BENCH_GROUP(name)(int argc, char **argv) { ... }`, the
// group's main, or `VANTREL_BENCH_JOIN_GROUP(name)` in a further source of a group whose main is
// elsewhere. The benchmarks a source registers before that line (BENCHMARK, which registers while
// the program starts, in the order of the source) belong to that group, and so do the ones the
// group's main registers; a source must not register any after it.

#include "Logging/Log.h"
#include "Platform/Memory/AllocatorSetup.h"

#include <QCoreApplication>
#include <QEvent>
#include <benchmark/benchmark.h>

namespace Bench {

// Runs the benchmarks of the running group that --benchmark_filter selects, with Google Benchmark's
// command line in argc and argv. Returns the program's exit status: 1 when the filter selects none
// of the group's benchmarks.
int runGroupBenchmarks(int argc, char **argv);

// `beforeRun` runs once the application exists, before the first benchmark (warm-ups that are no
// cost of whichever benchmark comes first, graphics settings).
template <typename Application = QCoreApplication>
int runBenchmarks(int argc, char **argv, void (*beforeRun)() = nullptr, void (*afterRun)() = nullptr) {
    Platform::setUpAllocator();
    Application app(argc, argv);
    Logging::Log::setupLogging(false);
    if (beforeRun)
        beforeRun();
    const int status = runGroupBenchmarks(argc, argv);
    if (afterRun)
        afterRun();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}

// Closes the benchmarks registered so far into the named group and, with a main, makes that the
// group's main; made by VANTREL_BENCH_GROUP and VANTREL_BENCH_JOIN_GROUP.
class GroupRegistrar {
public:
    using Main = int (*)(int argc, char **argv);
    GroupRegistrar(const char *name, Main main);
};

} // namespace Bench

#define VANTREL_BENCH_GROUP(name)                                                                            \
    static int benchGroupMain_##name(int argc, char **argv);                                                 \
    static const Bench::GroupRegistrar benchGroupRegistrar_##name(#name, benchGroupMain_##name);             \
    static int benchGroupMain_##name

#define VANTREL_BENCH_JOIN_GROUP(name)                                                                       \
    static const Bench::GroupRegistrar benchGroupJoin_##name(#name, nullptr)
