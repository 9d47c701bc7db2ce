#pragma once
// Replays a reply into the streaming compiler the way the streamed events carry it, timing every
// update; and the time of one full compile, which replays are measured against. Times are the
// thread's CPU time: on a shared machine a wall-clock update would count the time others ran. The
// clock's own cost is taken off each time: thousands of updates of ten microseconds would otherwise
// count thousands of clock reads as compiling.
#include "TVKMarkdown/StreamingMarkdownCompiler.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace MarkdownReplay {

struct Figures {
    double totalSeconds = 0;
    double p50 = 0;
    double p99 = 0;
    double worst = 0;
    // The worst update but the first, which meets a cold parser and cold fonts.
    double worstWarm = 0;
    qsizetype updates = 0;
    // Of a replay that compiled the whole text now and then as well, the mean time of that compile:
    // taken among the updates, it meets the same load on a shared machine.
    double fullCompileSeconds = 0;
};

using Instant = double;

inline Instant now() {
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return double(time.tv_sec) + double(time.tv_nsec) * 1e-9;
}

// What reading the thread's clock twice costs by itself: the median of back-to-back reads. Here the
// clock is a system call of one to two microseconds, a tenth or more of a typical update.
inline double clockCost() {
    static const double cost = [] {
        std::vector<double> pairs(1001);
        for (double &pair : pairs) {
            const Instant start = now();
            pair = now() - start;
        }
        std::nth_element(pairs.begin(), pairs.begin() + 500, pairs.end());
        return pairs[500];
    }();
    return cost;
}

// The time since start, without the clock's own cost.
inline double secondsSince(Instant start) {
    return std::max(0.0, now() - start - clockCost());
}

// Feeds text from `from` characters on, step characters at a time, the last update holding it all.
// With `fullCompileEvery`, also compiles the whole text in full after every that many updates.
inline Figures replay(TVKMarkdown::StreamingMarkdownCompiler &streaming, const QString &text, qsizetype step,
                      qsizetype from = 0, int fullCompileEvery = 0) {
    std::vector<double> times;
    times.reserve(size_t((text.size() - from) / step + 1));
    const TVKMarkdown::MarkdownCompiler compiler({});
    double fullTotal = 0;
    int fullRuns = 0;
    for (qsizetype length = qMin(from + step, text.size());; length = qMin(length + step, text.size())) {
        const QString prefix = text.left(length);
        const auto start = now();
        benchmark::DoNotOptimize(streaming.update(prefix));
        times.push_back(secondsSince(start));
        if (fullCompileEvery > 0 && times.size() % size_t(fullCompileEvery) == 0) {
            // Timed the second time in a row, as warm as a replay's updates are.
            benchmark::DoNotOptimize(compiler.result(text, TVKMarkdown::MarkdownOptions{}));
            const auto fullStart = now();
            benchmark::DoNotOptimize(compiler.result(text, TVKMarkdown::MarkdownOptions{}));
            fullTotal += secondsSince(fullStart);
            ++fullRuns;
        }
        if (length == text.size())
            break;
    }
    Figures figures;
    figures.updates = qsizetype(times.size());
    for (double t : times)
        figures.totalSeconds += t;
    if (times.size() > 1)
        figures.worstWarm = *std::max_element(times.begin() + 1, times.end());
    std::sort(times.begin(), times.end());
    figures.p50 = times[times.size() / 2];
    figures.p99 = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    figures.worst = times.back();
    figures.fullCompileSeconds = fullRuns > 0 ? fullTotal / fullRuns : 0;
    return figures;
}

inline Figures replay(const QString &text, qsizetype step, int fullCompileEvery = 0) {
    TVKMarkdown::StreamingMarkdownCompiler streaming(TVKMarkdown::MarkdownCompiler({}),
                                                     TVKMarkdown::MarkdownOptions{});
    return replay(streaming, text, step, 0, fullCompileEvery);
}

// The mean time of a full compile of text over `runs` compiles.
inline double fullCompileSeconds(const QString &text, int runs = 10) {
    const TVKMarkdown::MarkdownCompiler compiler({});
    const TVKMarkdown::MarkdownOptions options;
    const auto start = now();
    for (int i = 0; i < runs; ++i)
        benchmark::DoNotOptimize(compiler.result(text, options));
    return secondsSince(start) / runs;
}

} // namespace MarkdownReplay
