// Figures of the streaming compiler on replies shaped like real answers and on hostile inputs:
// each replay against full compiles of its final text with its worst single update, and the time
// and heap of a full compile against cmark-gfm's parse alone.
#include "BenchMain.h"
#include "HeapPeak.h"
#include "MarkdownReplay.h"
#include "MarkdownReplyShapes.h"

#include "TVKMarkdown/MarkdownCompiler.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

using namespace TVKMarkdown;
using MarkdownReplyShapes::Hostile;
using MarkdownReplyShapes::Shape;

namespace {

// cmark-gfm's own parse with the options and extensions the compiler gives it, and nothing else.
void parseAlone(const QByteArray &utf8) {
    cmark_gfm_core_extensions_ensure_registered();
    cmark_parser *parser = cmark_parser_new(CMARK_OPT_SMART);
    for (const char *name : {"table", "strikethrough", "tasklist"})
        cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
    cmark_parser_feed(parser, utf8.constData(), size_t(utf8.size()));
    cmark_node *document = cmark_parser_finish(parser);
    cmark_parser_free(parser);
    cmark_node_free(document);
}

void reportReplay(benchmark::State &state, const MarkdownReplay::Figures &figures) {
    state.counters["updates"] = double(figures.updates);
    state.counters["p50_us"] = figures.p50 * 1e6;
    state.counters["p99_us"] = figures.p99 * 1e6;
    state.counters["worst_update_ms"] = figures.worst * 1e3;
    state.counters["worst_warm_update_ms"] = figures.worstWarm * 1e3;
}

// Args: shape, kilobytes, characters per event.
void replyShape(benchmark::State &state) {
    const Shape shape = MarkdownReplyShapes::kShapes[state.range(0)];
    const QString text = MarkdownReplyShapes::reply(shape, state.range(1) * 1024);
    MarkdownReplay::Figures figures;
    for (auto _ : state)
        figures = MarkdownReplay::replay(text, state.range(2), 50);
    state.SetLabel(QStringLiteral("%1 %2 KB")
                       .arg(QLatin1String(shapeName(shape)))
                       .arg(text.size() / 1024)
                       .toStdString());
    reportReplay(state, figures);
    state.counters["replay_in_full_compiles"] = figures.totalSeconds / figures.fullCompileSeconds;
}
BENCHMARK(replyShape)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {3, 30}, {4}})
    ->ArgsProduct({{0, 1, 2, 3, 4}, {32, 64, 128, 256}, {64}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Args: hostile input, kilobytes it is cut to, characters per event.
void hostileReplay(benchmark::State &state) {
    const Hostile kind = MarkdownReplyShapes::kHostile[state.range(0)];
    const QString text = MarkdownReplyShapes::hostile(kind, state.range(1) * 1024);
    MarkdownReplay::Figures figures;
    for (auto _ : state)
        figures = MarkdownReplay::replay(text, state.range(2));
    state.SetLabel(QStringLiteral("%1 %2 KB")
                       .arg(QLatin1String(hostileName(kind)))
                       .arg(text.size() / 1024)
                       .toStdString());
    reportReplay(state, figures);
}
BENCHMARK(hostileReplay)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7, 8}, {16, 256}, {64}})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7, 8}, {32, 64, 128}, {64}}) // the worst update as each grows
    ->Args({3, 256, 4096})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Updates of a few characters once a hostile input has streamed to its full size. Args: input,
// characters per event, updates timed.
void hostileUpdateAtFullSize(benchmark::State &state) {
    const Hostile kind = MarkdownReplyShapes::kHostile[state.range(0)];
    const QString text = MarkdownReplyShapes::hostile(kind);
    const qsizetype step = state.range(1), timed = state.range(2) * step;
    MarkdownReplay::Figures figures;
    for (auto _ : state) {
        StreamingMarkdownCompiler streaming(MarkdownCompiler({}), MarkdownOptions{});
        streaming.update(text.left(text.size() - timed));
        figures = MarkdownReplay::replay(streaming, text, step, text.size() - timed);
    }
    state.SetLabel(QStringLiteral("%1 %2 KB")
                       .arg(QLatin1String(hostileName(kind)))
                       .arg(text.size() / 1024)
                       .toStdString());
    reportReplay(state, figures);
    state.counters["mean_update_ms"] = figures.totalSeconds / double(figures.updates) * 1e3;
}
BENCHMARK(hostileUpdateAtFullSize)
    ->Args({0, 6, 20})
    ->Args({1, 6, 20})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A full compile of a hostile input against cmark-gfm's own parse alone (with no table capped), in
// time (the fastest of the runs) and peak heap. Args: input, kilobytes it is cut to (0: its named size).
// The wide table is left out: uncapped, the parser alone would build a hundred million cells.
void hostileCompile(benchmark::State &state) {
    const Hostile kind = MarkdownReplyShapes::kHostile[state.range(0)];
    const QString text = MarkdownReplyShapes::hostile(kind, state.range(1) * 1024);
    const QByteArray utf8 = text.toUtf8();
    const MarkdownCompiler compiler({});
    double compileSeconds = 1e9, parseSeconds = 1e9;
    std::optional<std::size_t> compileHeap, parseHeap;
    for (auto _ : state) {
        HeapPeak::reset();
        auto start = MarkdownReplay::now();
        parseAlone(utf8);
        parseSeconds = std::min(parseSeconds, MarkdownReplay::secondsSince(start));
        parseHeap = HeapPeak::peakSinceReset();

        HeapPeak::reset();
        start = MarkdownReplay::now();
        benchmark::DoNotOptimize(compiler.result(text, MarkdownOptions{}));
        compileSeconds = std::min(compileSeconds, MarkdownReplay::secondsSince(start));
        compileHeap = HeapPeak::peakSinceReset();
    }
    state.SetLabel(QStringLiteral("%1 %2 KB")
                       .arg(QLatin1String(hostileName(kind)))
                       .arg(text.size() / 1024)
                       .toStdString());
    state.counters["compile_s"] = compileSeconds;
    state.counters["parse_s"] = parseSeconds;
    state.counters["time_over_parse"] = compileSeconds / parseSeconds;
    if (compileHeap && parseHeap) {
        state.counters["heap_MB"] = double(*compileHeap) / (1 << 20);
        state.counters["parse_heap_MB"] = double(*parseHeap) / (1 << 20);
        state.counters["heap_over_parse"] = double(*compileHeap) / double(*parseHeap);
    }
}
BENCHMARK(hostileCompile)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {0, 16}})
    ->Args({0, 2048})
    ->Args({8, 1024})
    ->Args({8, 2048})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The peak heap of a nested list streamed in `events` updates of equal size, then finished, against
// a full compile of it. Args: the list (0 one item holding a long nested list, 1 a deep list),
// kilobytes, updates.
void hostileStreamHeap(benchmark::State &state) {
    const Hostile kind = state.range(0) ? Hostile::DeepList : Hostile::NestedList;
    const QString text = MarkdownReplyShapes::hostile(kind, state.range(1) * 1024);
    const qsizetype step = text.size() / state.range(2) + 1;
    std::optional<std::size_t> streamHeap, compileHeap;
    for (auto _ : state) {
        HeapPeak::reset();
        {
            StreamingMarkdownCompiler streaming(MarkdownCompiler({}), MarkdownOptions{});
            for (qsizetype length = step; length < text.size(); length += step)
                benchmark::DoNotOptimize(streaming.update(text.left(length)));
            benchmark::DoNotOptimize(streaming.finish(text));
        }
        streamHeap = HeapPeak::peakSinceReset();

        HeapPeak::reset();
        benchmark::DoNotOptimize(MarkdownCompiler({}).result(text, MarkdownOptions{}));
        compileHeap = HeapPeak::peakSinceReset();
    }
    state.SetLabel(QStringLiteral("%1 %2 KB")
                       .arg(QLatin1String(hostileName(kind)))
                       .arg(text.size() / 1024)
                       .toStdString());
    if (streamHeap && compileHeap) {
        state.counters["stream_heap_MB"] = double(*streamHeap) / (1 << 20);
        state.counters["compile_heap_MB"] = double(*compileHeap) / (1 << 20);
        state.counters["stream_over_compile"] = double(*streamHeap) / double(*compileHeap);
    }
}
BENCHMARK(hostileStreamHeap)
    ->ArgsProduct({{0, 1}, {1024, 2048, 4096}, {64}})
    ->Args({1, 16, 16})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

VANTREL_BENCH_JOIN_GROUP(markdown);
