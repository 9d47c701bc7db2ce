// Figures of the Markdown compiler on growing replies: the raw parse (the floor), a full compile per
// size, streaming replays with their per-update percentiles, and the code highlighter.
#include "BenchMain.h"
#include "MarkdownCorpus.h"
#include "MarkdownReplay.h"

#include "Logging/Log.h"
#include "Platform/Highlighter/HighlightJsEngine.h"
#include "TVKMarkdown/CodeHighlighter.h"
#include "TVKMarkdown/MarkdownDocument.h"
#include "TVKMarkdown/StreamingMarkdownCompiler.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <benchmark/benchmark.h>

using namespace TVKMarkdown;

namespace {

QString replyOf(int kind, qsizetype bytes) {
    switch (kind) {
    case 1:
        return MarkdownCorpus::longList(300);
    case 2:
        return MarkdownCorpus::longTable(200);
    default:
        return MarkdownCorpus::mixed(bytes);
    }
}

const char *kindName(int kind) {
    return kind == 1 ? "list300" : kind == 2 ? "table200" : "mixed";
}

void rawParse(benchmark::State &state) {
    const QByteArray utf8 = MarkdownCorpus::mixed(state.range(0) * 1024).toUtf8();
    for (auto _ : state)
        benchmark::DoNotOptimize(detail::parseMarkdown(utf8));
    state.SetBytesProcessed(state.iterations() * utf8.size());
}
BENCHMARK(rawParse)->Arg(1)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

void fullCompile(benchmark::State &state) {
    const QString text = MarkdownCorpus::mixed(state.range(0) * 1024);
    const MarkdownCompiler compiler({});
    const MarkdownOptions options;
    for (auto _ : state)
        benchmark::DoNotOptimize(compiler.result(text, options));
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(fullCompile)->Arg(1)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

using MarkdownReplay::replay;

// Args: kilobytes (mixed replies), characters per event, kind (0 mixed, 1 long list, 2 long table).
void streamingReplay(benchmark::State &state) {
    const QString text = replyOf(int(state.range(2)), state.range(0) * 1024);
    MarkdownReplay::Figures last;
    for (auto _ : state)
        last = replay(text, state.range(1));
    state.SetLabel(QStringLiteral("%1 %2 KB")
                       .arg(QLatin1String(kindName(int(state.range(2)))))
                       .arg(text.size() / 1024)
                       .toStdString());
    state.counters["updates"] = double(last.updates);
    state.counters["p50_us"] = last.p50 * 1e6;
    state.counters["p99_us"] = last.p99 * 1e6;
}
BENCHMARK(streamingReplay)
    ->ArgsProduct({{32, 128}, {4, 16, 64}, {0}})
    ->Args({0, 4, 1})
    ->Args({0, 4, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The goals as ratios measured in one run: a replay against full compiles of its final text, and
// the growth from a 32 KB to a 128 KB replay.
void goalRatios(benchmark::State &state) {
    const qsizetype step = state.range(0);
    for (auto _ : state) {
        for (int kind : {0, 1, 2}) {
            const QString text = replyOf(kind, 50 * 1024);
            const double replaySeconds = replay(text, step).totalSeconds;
            state.counters[std::string(kindName(kind)) + "_replay_in_full_compiles"] =
                replaySeconds / MarkdownReplay::fullCompileSeconds(text, 20);
        }
        const double small = replay(MarkdownCorpus::mixed(32 * 1024), step).totalSeconds;
        const double large = replay(MarkdownCorpus::mixed(128 * 1024), step).totalSeconds;
        state.counters["replay_128_over_32"] = large / small;
        const double smallList = replay(MarkdownCorpus::longList(300), step).totalSeconds;
        const double largeList = replay(MarkdownCorpus::longList(1200), step).totalSeconds;
        state.counters["list_1200_over_300"] = largeList / smallList;
    }
}
BENCHMARK(goalRatios)->Arg(4)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(1);

// Drives one task to its end on this thread's event loop.
template <typename T>
QCoro::Task<void> store(QCoro::Task<T> task, std::optional<T> *out) {
    *out = co_await std::move(task);
}

template <typename T>
T finish(QCoro::Task<T> task) {
    std::optional<T> out;
    auto storing = store(std::move(task), &out);
    while (!out)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return std::move(*out);
}

std::optional<StyledText> highlightNow(CodeHighlighter &highlighter, const QString &code) {
    return finish(highlighter.highlight(code, QStringLiteral("python"), std::nullopt));
}

const QString kCode = MarkdownCorpus::section(1).section(QStringLiteral("```"), 1, 1);

void highlightPerCall(benchmark::State &state) {
    DefaultCodeHighlighter highlighter;
    highlightNow(highlighter, kCode); // loads the engine
    int n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(highlightNow(highlighter, kCode + QStringLiteral("# %1\n").arg(++n)));
}
BENCHMARK(highlightPerCall)->Unit(benchmark::kMicrosecond);

void highlightCached(benchmark::State &state) {
    DefaultCodeHighlighter highlighter;
    highlightNow(highlighter, kCode);
    for (auto _ : state)
        benchmark::DoNotOptimize(highlightNow(highlighter, kCode));
}
BENCHMARK(highlightCached)->Unit(benchmark::kMicrosecond);

void highlighterFirstUse(benchmark::State &state) {
    for (auto _ : state) {
        DefaultCodeHighlighter highlighter;
        benchmark::DoNotOptimize(highlightNow(highlighter, kCode));
    }
}
BENCHMARK(highlighterFirstUse)->Unit(benchmark::kMillisecond)->Iterations(3);

// The engine alone on code blocks of a size, with no cap: where the largest allowed block stays
// well inside the engine's time bound. Args: kilobytes, language (0 python, 1 cpp, 2 java,
// 3 javascript, 4 html).
void highlightBySize(benchmark::State &state) {
    static const char *const languages[] = {"python", "cpp", "java", "javascript", "html"};
    static const char *const samples[] = {
        "def handler(request):\n    data = request.json()  # the body\n    return {\"n\": len(data), \"ok\": "
        "True}\n",
        "#include <vector>\nint sum(const std::vector<int> &v) { int s = 0; for (int x : v) s += x; return "
        "s; } // c\n",
        "public class A { /* c */ int f(String s) { return s.length() + 1; } }\n",
        "const f = async (x) => { const r = await fetch(`/a/${x}`); return r.json(); }; // c\n",
        "<div class=\"row\"><a href=\"/x?a=1&amp;b=2\">link</a><!-- c --><span>text</span></div>\n",
    };
    const QString language = QLatin1String(languages[state.range(1)]);
    QString code;
    while (code.size() < state.range(0) * 1024)
        code += QLatin1String(samples[state.range(1)]);
    code.truncate(state.range(0) * 1024);
    const auto engine = Platform::HighlightJsEngine::make();
    finish(engine->highlight(QStringLiteral("x"), language)); // loads the script
    for (auto _ : state) {
        const auto outcome = finish(engine->highlight(code, language));
        if (outcome.status != Platform::HighlightOutcome::Status::Highlighted)
            state.SkipWithError("the engine gave up");
    }
    state.SetLabel(language.toStdString());
}
BENCHMARK(highlightBySize)
    ->ArgsProduct({{8, 16, 24, 32, 48, 64}, {0, 1, 2, 3, 4}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace

VANTREL_BENCH_GROUP(markdown)(int argc, char **argv) {
    // The first list measures its markers and so loads the fonts, once per process: not a cost of
    // whichever benchmark comes first.
    return Bench::runBenchmarks<QGuiApplication>(
        argc, argv, [] { MarkdownCompiler({}).result(QStringLiteral("- a\n1. b\n"), MarkdownOptions{}); });
}
