// streamedLayout/<reply>/<snapshot>: a reply of about 100,000 characters shown in the same page as the
// markdown_view group's, streamed as the emulator sends it: each event carries the whole reply so
// far, <snapshot> characters more than the one before (0: the reply in one event). Each is
// compiled, shown and drawn before the next comes; then the reply ends and is shown finished.
// <reply>: 0 one unbroken run of letters and digits in a table's body cell, 1 the same characters as
// ten-letter words in the cell, 2 Thai (words without spaces between them), 3 a paragraph of inline
// code spans, 4 colour emoji with skin tones (the same reply as emojiLayout/0, whose single layout it
// compares with). Reported: the GUI thread's CPU time from the first event to the finished reply's frame
// (the compiles run on a worker, as in the app), and the events. A streamed reply should cost little
// more than the same reply in one event: a long run in a cell at most half as much again as words
// there.
#include "BenchMain.h"
#include "FramePhases.h"
#include "MarkdownCorpus.h"
#include "ReplyPage.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

constexpr qsizetype kSnapshotReplyLength = 100'000;

QString snapshotReply(int64_t kind) {
    const auto inCell = [](const QString &text) {
        return QStringLiteral("| A | B |\n|---|---|\n| ") + text + QStringLiteral(" | b |\n");
    };
    switch (kind) {
    case 0:
    case 1:
        return inCell(MarkdownCorpus::lettersAndDigits(kSnapshotReplyLength, kind == 0));
    case 2:
        return MarkdownCorpus::thai(kSnapshotReplyLength);
    case 3:
        return MarkdownCorpus::inlineCode(kSnapshotReplyLength);
    default:
        return MarkdownCorpus::skinTones(kSnapshotReplyLength, false);
    }
}

// Waits until the view shows its content, then draws a frame of it.
void showAndDraw(Bench::ReplyPage &page) {
    while (!page.view->isSettled() || page.column->property("count").toInt() < 1)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    benchmark::DoNotOptimize(page.window.grabWindow());
}

void streamedLayout(benchmark::State &state) {
    const char *const labels[] = {"run in a cell", "words in a cell", "Thai", "inline code", "skin tones"};
    state.SetLabel(labels[state.range(0)]);
    const QString reply = snapshotReply(state.range(0));
    const qsizetype step = state.range(1) > 0 ? state.range(1) : reply.size();
    for (auto _ : state) {
        Bench::ReplyPage page;
        page.window.show();
        benchmark::DoNotOptimize(page.window.grabWindow());

        const qint64 start = Bench::threadCpuNanoseconds();
        int events = 0;
        page.view->setStreaming(true);
        for (qsizetype at = 0; at < reply.size();) {
            at = std::min(at + step, reply.size());
            page.view->setText(reply.left(at));
            ++events;
            showAndDraw(page);
        }
        page.view->setStreaming(false);
        showAndDraw(page);
        state.counters["gui_ms"] = double(Bench::threadCpuNanoseconds() - start) / 1e6;
        state.counters["events"] = events;
    }
}

BENCHMARK(streamedLayout)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {20'000, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace

VANTREL_BENCH_JOIN_GROUP(markdown_view);
