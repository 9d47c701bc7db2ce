// A MarkdownView replaying a streamed reply, offscreen with the software scene graph, 390 px wide:
// 16 characters per event at 30 events per second of a simulated clock, a frame at every 60 Hz tick.
// The view lies in a clipping flickable that follows the reply's end, as a reply in the message list
// does, and tells the view what shows.
// Each frame slot delivers the events due, then polishes, syncs and renders the window; the slot's
// GUI-thread CPU time is measured, without sleeping (the compile worker runs beside it as it would).
// The item views are warmed up first, as the app does at start-up, outside the measured slots.
// Reported: slot p50 / p99 / max, the slots over 16 ms and over 8 ms (half a frame: where pauses of the
// QML engine's garbage collection show on a quiet machine), the run's total GUI-thread time, the mean
// slot of the first and the last quarter of the replay (equal when a slot's cost does not grow with
// the reply), model signals by kind, document characters written and the sizes of the document
// updates, highlight requests and the highlighter's cache hits, delegates made, the worker's compile
// time per update and the share of texts that "latest wins" skipped. Each slot over 16 ms is printed
// with the phases it spent its time in, and whether an event came in it.
// itemViewScriptObjects/<kind> counts the script objects the QML engine's garbage collection marks
// per item view of a kind (0 text, 1 code, 2 table), which does not depend on the machine's load.
// runLayout/<shape>/<KB> lays a reply of letters and digits out whole in the same page, as ten-letter
// words or as one unbroken run, then again at a new width; tableCellLayout/<shape>/<KB> the same
// characters in a table's cell; emojiLayout/<script> a reply of colour emoji or ideographs;
// madeWithText/<shape>/<KB> shows the reply in an item view made with the text in it.
#include "BenchMain.h"
#include "FramePhases.h"
#include "MarkdownCorpus.h"
#include "ReplyPage.h"
#include "ScriptCollections.h"

#include "Logging/Log.h"
#include "Platform/Memory/AllocatorSetup.h"
#include "TVKMarkdown/Views/ItemViewWarmUp.h"
#include "TVKMarkdown/Views/MarkdownCodeFeeder.h"
#include "TVKMarkdown/Views/MarkdownTextFeeder.h"
#include "TVKMarkdown/Views/MarkdownViewModel.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QThread>
#include <QThreadPool>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>

using namespace TVKMarkdown;

namespace {

// Counts the item views the view's column makes.
class DelegateCounter : public QObject {
    Q_OBJECT

public:
    int count = 0;

signals:
    void made(QQuickItem *item);

public slots:
    void added(int, QQuickItem *item) {
        ++count;
        emit made(item);
    }
};

DefaultCodeHighlighter *highlighter = nullptr;

using Bench::ReplyPage;

// The feeders of the item views: each is an object of its item, found through the visual tree.
template <typename Feeder>
QList<Feeder *> feedersUnder(QQuickItem *item) {
    QList<Feeder *> found;
    for (QObject *child : item->children())
        if (auto *feeder = qobject_cast<Feeder *>(child))
            found.append(feeder);
    for (QQuickItem *child : item->childItems())
        found.append(feedersUnder<Feeder>(child));
    return found;
}

// Waits until the shared pool runs no work, keeping its threads. QThreadPool::waitForDone would end
// them too, so that every compile started on a new thread: a new parser, an empty allocator cache,
// fresh pages, several times the compile itself, which the app never pays (its pool threads live on
// while a reply streams). The wait is a few tens of microseconds, outside the measured slots.
void waitForWorkers() {
    const QThreadPool *pool = QThreadPool::globalInstance();
    while (pool->activeThreadCount() > 0)
        QThread::yieldCurrentThread();
}

// A quantile of nanoseconds, in milliseconds.
double percentile(const QList<qint64> &nanoseconds, double p) {
    return Bench::quantile(nanoseconds, p) / 1e6;
}

// Each replay's GUI-thread total in milliseconds, by reply size in KB, over the repetitions.
std::map<int64_t, QList<double>> &guiTotals() {
    static std::map<int64_t, QList<double>> totals;
    return totals;
}

// The linearity goal: the 128 KB replay's GUI-thread total over the 32 KB one's. One replay's
// total varies by a fifth on a shared machine, so both sizes repeat, under the same load when
// interleaved (--benchmark_repetitions=5 --benchmark_enable_random_interleaving=true), and the
// ratio is given from the medians and from the minimums (the least disturbed replays).
void printLinearity() {
    const auto &totals = guiTotals();
    if (!totals.count(32) || !totals.count(128))
        return;
    const QList<double> &small = totals.at(32), &large = totals.at(128);
    const double medianSmall = Bench::quantile(small, 0.5), medianLarge = Bench::quantile(large, 0.5);
    const double leastSmall = Bench::quantile(small, 0), leastLarge = Bench::quantile(large, 0);
    std::printf("128 KB over 32 KB GUI-thread total: %.2f from the medians (%.0f / %.0f ms), %.2f from the "
                "minimums (%.0f / %.0f ms), of %lld and %lld replays\n",
                medianLarge / medianSmall, medianLarge, medianSmall, leastLarge / leastSmall, leastLarge,
                leastSmall, static_cast<long long>(large.size()), static_cast<long long>(small.size()));
}

void markdownViewReplay(benchmark::State &state) {
    const QString reply = MarkdownCorpus::mixed(state.range(0) * 1024);
    constexpr int kCharsPerEvent = 16;
    for (auto _ : state) {
        ReplyPage page;
        auto &[window, component, root, view, column] = page;
        view->setStreaming(true);

        int inserts = 0, removes = 0, changes = 0;
        DelegateCounter delegates;
        QList<qint64> updateSizes;
        QObject::connect(view->items(), &QAbstractItemModel::rowsInserted, [&] { ++inserts; });
        QObject::connect(view->items(), &QAbstractItemModel::rowsRemoved, [&] { ++removes; });
        QObject::connect(view->items(), &QAbstractItemModel::dataChanged, [&] { ++changes; });
        QObject::connect(column, SIGNAL(itemAdded(int, QQuickItem *)), &delegates,
                         SLOT(added(int, QQuickItem *)));
        // Each text view's writes, as characters removed and inserted, counted as they happen: an
        // item view far above the end is released before the replay ends.
        qint64 written = 0;
        QObject::connect(&delegates, &DelegateCounter::made, [&](QQuickItem *view) {
            for (auto *feeder : feedersUnder<MarkdownTextFeeder>(view))
                QObject::connect(
                    feeder, &MarkdownTextFeeder::written, feeder, [&updateSizes, &written, feeder] {
                        updateSizes.append(feeder->lastUpdate().removed + feeder->lastUpdate().inserted);
                        written += feeder->lastUpdate().inserted;
                    });
        });
        const DefaultCodeHighlighter::Statistics highlightsBefore = highlighter->statistics();
        window.show();

        QList<qint64> frameTimes;
        QList<Bench::SlotPhases> phases;
        QList<std::pair<int, int>> modelSignals; // per slot: inserts and changes, the compiles shown in it
        Bench::PhaseClock clock(window);
        qsizetype at = 0;
        int frame = 0;
        int events = 0;
        while (at < reply.size() || !view->isSettled()) {
            const int insertsBefore = inserts, changesBefore = changes;
            // 30 events a second at 60 frames a second: one event every second frame.
            const bool event = frame % 2 == 0 && at < reply.size();
            // A frame lasts 16.7 ms and a compile a fraction of one: the worker's compile ends
            // before the next slot, as it does in real time. Without this wait the simulated clock
            // outruns the worker and skips texts by chance, so that two replays do unequal work.
            waitForWorkers();
            qint64 slotTime = 0;
            phases.append(clock.slot(
                window, event,
                [&] {
                    if (event) {
                        at = std::min(reply.size(), at + kCharsPerEvent);
                        // The reply's first characters without a copy: copying a prefix that grows to
                        // 256 KB on every event would be the harness's own cost, not the view's.
                        view->setText(QString::fromRawData(reply.constData(), at));
                        ++events;
                    }
                    QCoreApplication::processEvents();
                },
                slotTime));
            frameTimes.append(slotTime);
            modelSignals.append({inserts - insertsBefore, changes - changesBefore});
            ++frame;
        }
        const DefaultCodeHighlighter::Statistics highlightsAfter = highlighter->statistics();

        qint64 total = 0;
        for (qint64 slot : frameTimes)
            total += slot;
        const auto &stats = view->statistics();
        state.counters["slot_p50_ms"] = percentile(frameTimes, 0.5);
        state.counters["slot_p99_ms"] = percentile(frameTimes, 0.99);
        state.counters["slot_max_ms"] = percentile(frameTimes, 1.0);
        const auto slotsOver = [&](qint64 nanoseconds) {
            return double(std::count_if(frameTimes.begin(), frameTimes.end(),
                                        [nanoseconds](qint64 s) { return s > nanoseconds; }));
        };
        state.counters["slots_over_16ms"] = slotsOver(16'000'000);
        state.counters["slots_over_8ms"] = slotsOver(8'000'000);
        state.counters["gui_total_ms"] = double(total) / 1e6;
        guiTotals()[state.range(0)].append(double(total) / 1e6);
        const qsizetype quarter = frameTimes.size() / 4;
        const auto meanOf = [&](qsizetype from) {
            qint64 sum = 0;
            for (qsizetype i = from; i < from + quarter; ++i)
                sum += frameTimes.at(i);
            return quarter ? double(sum) / double(quarter) / 1e6 : 0;
        };
        state.counters["slot_mean_first_quarter_ms"] = meanOf(0);
        state.counters["slot_mean_last_quarter_ms"] = meanOf(frameTimes.size() - quarter);
        for (qsizetype i = 0; i < frameTimes.size(); ++i) {
            if (frameTimes.at(i) <= 16'000'000)
                continue;
            const QByteArray label = QByteArray::number(qint64(state.range(0))) + " KB";
            const QByteArray detail = QStringLiteral(", %1 inserts, %2 changes")
                                          .arg(modelSignals.at(i).first)
                                          .arg(modelSignals.at(i).second)
                                          .toUtf8();
            Bench::printSlowSlot(label.constData(), i, frameTimes.size(), frameTimes.at(i), phases.at(i),
                                 detail.constData());
        }
        state.counters["events"] = events;
        state.counters["inserts"] = inserts;
        state.counters["removes"] = removes;
        state.counters["changes"] = changes;
        state.counters["delegates"] = delegates.count;
        state.counters["doc_chars_written"] = double(written);
        state.counters["doc_updates"] = double(updateSizes.size());
        state.counters["doc_update_p50_chars"] = Bench::quantile(updateSizes, 0.5);
        state.counters["doc_update_p99_chars"] = Bench::quantile(updateSizes, 0.99);
        state.counters["doc_update_max_chars"] = Bench::quantile(updateSizes, 1.0);
        state.counters["highlights"] = double(highlightsAfter.requests - highlightsBefore.requests);
        state.counters["highlight_cache_hits"] =
            double(highlightsAfter.cacheHits - highlightsBefore.cacheHits);
        state.counters["highlight_engine_calls"] =
            double(highlightsAfter.engineCalls - highlightsBefore.engineCalls);
        state.counters["compile_p50_ms"] = percentile(stats.compileNanoseconds, 0.5);
        state.counters["compile_p99_ms"] = percentile(stats.compileNanoseconds, 0.99);
        state.counters["compile_max_ms"] = percentile(stats.compileNanoseconds, 1.0);
        state.counters["skipped_share"] = events ? double(stats.skippedTexts) / events : 0;
    }
}

// Lays a reply out whole: the GUI-thread time from the text to the first frame that shows it (the
// compile runs on its worker, whose time is not counted), then that of the frame after the window
// widens from 390 to 700 px, which lays every line out again.
void layOutWhole(benchmark::State &state, const QString &reply) {
    for (auto _ : state) {
        ReplyPage page;
        auto &[window, component, root, view, column] = page;
        window.show();
        benchmark::DoNotOptimize(window.grabWindow());

        const qint64 start = Bench::threadCpuNanoseconds();
        view->setText(reply);
        while (!view->isSettled() || column->property("count").toInt() < 1)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        benchmark::DoNotOptimize(window.grabWindow());
        const qint64 shown = Bench::threadCpuNanoseconds();
        window.resize(700, 844);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(window.grabWindow());
        const qint64 widened = Bench::threadCpuNanoseconds();
        state.counters["layout_ms"] = double(shown - start) / 1e6;
        state.counters["widen_ms"] = double(widened - shown) / 1e6;
        state.counters["height"] = root->height();
    }
}

// <shape>/<KB>: 0 ten-letter words, 1 one unbroken run of the same characters. The run should cost
// at most half as much again as the words: the line breaker looks ahead of each line for a break
// opportunity, which in the run is its end, unless the text view gives it opportunities of its own.
void runLayout(benchmark::State &state) {
    const bool unbroken = state.range(0) == 1;
    state.SetLabel(unbroken ? "unbroken" : "words");
    layOutWhole(state, MarkdownCorpus::lettersAndDigits(state.range(1) * 1024, unbroken));
}

// A reply of 100,000 code units: <script> 0 thumbs up with a skin tone (two surrogate pairs each), 1
// the same with a space after every fifth, 2 ideographs. Colour emoji cost Qt a decoded bitmap for
// each glyph's advance, again at every shaping of their paragraph.
void emojiLayout(benchmark::State &state) {
    const char *const labels[] = {"skin tones", "skin tones and spaces", "ideographs"};
    state.SetLabel(labels[state.range(0)]);
    QString reply;
    if (state.range(0) < 2)
        reply = MarkdownCorpus::skinTones(100'000, state.range(0) == 1);
    else
        while (reply.size() < 100'000)
            reply += u"\u6C34\u706B\u6728\u91D1";
    layOutWhole(state, reply);
}

// The same characters in the one body cell of a table, whose view is a plain Text of its own.
void tableCellLayout(benchmark::State &state) {
    const bool unbroken = state.range(0) == 1;
    state.SetLabel(unbroken ? "unbroken" : "words");
    layOutWhole(state, QStringLiteral("| Cell |\n|---|\n| ") +
                           MarkdownCorpus::lettersAndDigits(state.range(1) * 1024, unbroken) +
                           QStringLiteral(" |\n"));
}

// Shows a reply in a view that showed a code block, as a list row rebound to another message does:
// its text item view is made with the whole text in it. The GUI-thread time from the text to the
// first frame that shows it; <shape>/<KB> as for runLayout (977 KB: a million characters). The run
// should cost at most twice as much as the words.
void madeWithText(benchmark::State &state) {
    const bool unbroken = state.range(0) == 1;
    const QString reply = MarkdownCorpus::lettersAndDigits(state.range(1) * 1024, unbroken);
    state.SetLabel(unbroken ? "unbroken" : "words");
    for (auto _ : state) {
        ReplyPage page;
        auto &[window, component, root, view, column] = page;
        window.show();
        view->showContent({MarkdownContent::Kind::Markdown, QStringLiteral("```\nx = 1\n```\n")});
        benchmark::DoNotOptimize(window.grabWindow());

        const qint64 start = Bench::threadCpuNanoseconds();
        view->showContent({MarkdownContent::Kind::Markdown, reply});
        benchmark::DoNotOptimize(window.grabWindow());
        state.counters["shown_ms"] = double(Bench::threadCpuNanoseconds() - start) / 1e6;
        state.counters["height"] = root->height();
    }
}

// Replies of `count` code blocks, tables, and paragraphs each followed by a code block (text runs
// between other items make one item view each).
QString codeBlocks(int count) {
    QString text;
    for (int n = 0; n < count; ++n)
        text += QStringLiteral("```\nx = %1\n```\n\n").arg(n);
    return text;
}

QString tables(int count) {
    QString text;
    for (int n = 0; n < count; ++n)
        text += QStringLiteral("| Name | Size |\n|---|--:|\n| file-%1.txt | %1 KB |\n\n").arg(n);
    return text;
}

QString paragraphsAndCode(int count) {
    QString text;
    for (int n = 0; n < count; ++n)
        text +=
            QStringLiteral("Paragraph %1 with **bold** and a [link](https://x.example.test/%1).\n\n```\nx = "
                           "%1\n```\n\n")
                .arg(n);
    return text;
}

// The objects a collection marks once one view holds 50 items of a reply instead of 10, every item
// view in the scene: the 40 items' item views, without what the engine makes once per kind. -1 when
// the items did not come or the engine wrote no statistics.
qint64 markedObjectsOf40Items(Bench::ScriptCollections &collections, QString (*reply)(int),
                              int viewsPerItem) {
    QQuickView window;
    window.resize(390, 844);
    QQmlComponent page(window.engine());
    page.setData("import QtQuick\nimport TVKMarkdown\nMarkdownView { width: 390 }", QUrl());
    window.setContent(QUrl(), &page, page.create());
    auto *view = window.rootObject()->property("viewModel").value<MarkdownViewModel *>();
    auto *column = window.rootObject()->property("itemViews").value<QQuickItem *>();
    window.show();
    const auto markedWith = [&](int items) {
        view->setText(reply(items));
        const auto made = [&] {
            return view->isSettled() && column->property("count").toInt() == items * viewsPerItem;
        };
        for (int turn = 0; turn < 1000 && !made(); ++turn)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        if (!made())
            return qint64(-1);
        benchmark::DoNotOptimize(window.grabWindow());
        collections.lastMarkedObjects = -1;
        window.engine()->collectGarbage();
        return collections.lastMarkedObjects;
    };
    const qint64 few = markedWith(10), many = markedWith(50);
    return few < 0 || many < 0 ? -1 : many - few;
}

// The script objects one item view of a kind keeps alive: each garbage collection of the GUI
// thread's engine marks them, so a pause grows with the item views a reply keeps.
void itemViewScriptObjects(benchmark::State &state) {
    const char *const kinds[] = {"text", "code", "table"};
    state.SetLabel(kinds[state.range(0)]);
    Bench::ScriptCollections collections;
    for (auto _ : state) {
        qint64 marked = -1;
        if (state.range(0) == 0) {
            const qint64 pairs = markedObjectsOf40Items(collections, paragraphsAndCode, 2),
                         code = markedObjectsOf40Items(collections, codeBlocks, 1);
            marked = pairs < 0 || code < 0 ? -1 : pairs - code;
        } else {
            marked = markedObjectsOf40Items(collections, state.range(0) == 1 ? codeBlocks : tables, 1);
        }
        if (marked < 0) {
            state.SkipWithError("the items did not come or the engine wrote no statistics");
            break;
        }
        state.counters["script_objects_per_item_view"] = double(marked) / 40;
    }
}

BENCHMARK(itemViewScriptObjects)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK(madeWithText)
    ->ArgsProduct({{0, 1}, {100, 977}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

BENCHMARK(runLayout)
    ->ArgsProduct({{0, 1}, {32, 100, 1024}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

BENCHMARK(emojiLayout)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

BENCHMARK(tableCellLayout)
    ->ArgsProduct({{0, 1}, {100, 400}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// 4 KB: the smoke run of the test build.
BENCHMARK(markdownViewReplay)
    ->Arg(4)
    ->Arg(32)
    ->Arg(128)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace

VANTREL_BENCH_GROUP(markdown_view)(int argc, char **argv) {
    Platform::setUpAllocator();
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    Logging::Log::setupLogging(false);
    // A highlighter of the benchmark's own, ended before the application: the process-wide one lives
    // on past it, and its script engine with it.
    auto ownHighlighter = std::make_unique<DefaultCodeHighlighter>();
    highlighter = ownHighlighter.get();
    setCodeViewHighlighter(highlighter);
    {
        // As the app does at start-up: the first item view of each kind is made here, not in a slot.
        QQmlEngine engine;
        bool ready = false;
        const qint64 start = Bench::threadCpuNanoseconds();
        warmUpItemViews(&engine, [&ready] { ready = true; });
        while (!ready)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        std::printf("Item views warmed up before measuring: %.1f ms of GUI-thread time, outside the slots\n",
                    double(Bench::threadCpuNanoseconds() - start) / 1e6);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const int status = Bench::runGroupBenchmarks(argc, argv);
    printLinearity();
    // The windows' deferred deletes, so the leak check of the smoke run sees only real leaks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    setCodeViewHighlighter(nullptr);
    highlighter = nullptr;
    ownHighlighter.reset();
    return status;
}

#include "MarkdownViewBench.moc"
