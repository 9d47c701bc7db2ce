// Cost of one published write reaching its subscribers through the main-thread queue.
#include "BenchMain.h"
#include "Platform/Reactive/Published.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

void publishedWritesReachSubscribers(benchmark::State &state) {
    const int subscribers = int(state.range(0));
    constexpr int writes = 1000;
    Platform::Published<int> value(0);
    QObject context;
    // The callbacks hold a reference to this counter, so it is declared before the subscriptions
    // and outlives them.
    long long delivered = 0;
    std::vector<Platform::Subscription> subscriptions;
    for (int i = 0; i < subscribers; ++i)
        subscriptions.push_back(value.subscribe(&context, [&delivered](const int &) { ++delivered; }));
    // Runs whatever subscribing has queued before the timed loop starts.
    QCoreApplication::processEvents();
    for (auto _ : state) {
        for (int i = 0; i < writes; ++i)
            value.set(i);
        // Inside the timed loop, so an iteration pays for delivery as well as for the writes.
        QCoreApplication::processEvents();
    }
    // One item is one write for one subscriber: 16 subscribers make 16,000 items per iteration.
    state.SetItemsProcessed(state.iterations() * writes * subscribers);
    benchmark::DoNotOptimize(delivered);
}
BENCHMARK(publishedWritesReachSubscribers)->Arg(1)->Arg(16);

} // namespace

VANTREL_BENCH_GROUP(published)(int argc, char **argv) {
    return Bench::runBenchmarks(argc, argv);
}
