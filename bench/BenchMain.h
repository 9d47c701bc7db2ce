#pragma once
// The start every benchmark program shares: the app's allocator thresholds (a benchmark measures
// the code as the app runs it), the Qt application the measured code needs, quiet logging, then
// Google Benchmark with its own command line. Deferred deletes run before the end, so the leak
// check of the smoke run reports only real leaks.

#include "Logging/Log.h"
#include "Platform/Memory/AllocatorSetup.h"

#include <QCoreApplication>
#include <QEvent>
#include <benchmark/benchmark.h>

namespace Bench {

// `beforeRun` runs once the application exists, before the first benchmark (warm-ups that are no
// cost of whichever benchmark comes first, graphics settings).
template <typename Application = QCoreApplication>
int runBenchmarks(int argc, char **argv, void (*beforeRun)() = nullptr, void (*afterRun)() = nullptr) {
    Platform::setUpAllocator();
    Application app(argc, argv);
    Logging::Log::setupLogging(false);
    if (beforeRun)
        beforeRun();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (afterRun)
        afterRun();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}

} // namespace Bench
