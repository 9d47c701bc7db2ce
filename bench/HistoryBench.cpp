// The history list's work per change: the date sections rebuilt from the whole list (conversations
// spread over two years), one search keystroke over conversations with 20-message branches of 500
// characters (a title hit, a message hit, a miss) as the straightforward rebuild makes it on one
// thread, and by phase: the entries the GUI thread makes of a conversation listed anew, and on a
// worker the parallel match alone and the whole rebuild with its plan for the list model; the list
// model carrying out a plan on 5,000 rows (a page appended, a row deleted, a row moved to the top),
// and stopping one on n rows half-way (a keystroke meanwhile).
// Then the same through the repository and the view model as the app runs them, in the GUI thread's
// CPU time (the machine is shared): a page of 20 added to n listed conversations, and a keystroke
// over n from the search's start to its published result, with the longest the GUI thread was held
// at one time and the wall time until the result shows as counters; and a word typed letter by
// letter, then cleared.
#include "API/API.h"
#include "BenchMain.h"
#include "FramePhases.h"
#include "Platform/Async/Clock.h"
#include "Platform/Async/PendingWork.h"
#include "Platform/Config/DeploymentConfig.h"
#include "Platform/Storage/KeyValueStore.h"
#include "RepositoryBench.h"
#include "Settings/UserDefaultsSettings.h"
#include "Support/FakeRequestMaker.h"
#include "Support/FakeTokenProvider.h"
#include "Vantrel/UI/History/HistoryListModel.h"
#include "Vantrel/UI/History/HistoryRows.h"
#include "Vantrel/UI/History/HistoryViewModel.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUrlQuery>

#include <fcntl.h>
#include <unistd.h>

using namespace Vantrel;

namespace {

const QTimeZone benchZone(QByteArrayLiteral("Europe/Berlin"));
const QDateTime benchNow(QDate(2026, 3, 18), QTime(12, 0), benchZone);

API::ConversationMessage benchMessage(const QString &id, int index) {
    API::ConversationMessage message;
    message.id = id;
    message.author.role = index % 2 == 0 ? API::ConversationMessageAuthorRole::user
                                         : API::ConversationMessageAuthorRole::assistant;
    // 500 characters of ordinary prose.
    message.content = API::TextContent::fromText(
        QStringLiteral("The ferry leaves the old harbour at nine and reaches the island by noon. ")
            .repeated(7)
            .left(500));
    return message;
}

// n conversations, newest first, spread evenly over the two years before now; with `messages`, each
// has a branch of that many messages.
QList<Tarvik::Conversation> spreadConversations(int n, int messages) {
    QList<Tarvik::Conversation> list;
    list.reserve(n);
    const qint64 span = 2LL * 365 * 24 * 3600;
    for (int i = 0; i < n; ++i) {
        Tarvik::Conversation conversation(
            QStringLiteral("C%1").arg(i),
            Tarvik::ConversationConfig{QStringLiteral("qrm-3.5"), QList<QString>{}});
        conversation.title = QStringLiteral("Planning trip %1").arg(i);
        conversation.modificationDate = Tarvik::Instant::fromDateTime(benchNow.addSecs(-span * i / n));
        Tarvik::TreeNodePtr parent = conversation.tree()->rootNode();
        for (int m = 0; m < messages; ++m) {
            const QString id = QStringLiteral("C%1-m%2").arg(i).arg(m);
            auto node = Tarvik::TreeNode::make(id, Tarvik::Instant{double(m)}, benchMessage(id, m));
            parent->add(node);
            parent = node;
        }
        conversation.currentLeafNodeId = parent->id();
        list.append(std::move(conversation));
    }
    return list;
}

void sectionRebuild(benchmark::State &state) {
    const Tarvik::ConversationList list = spreadConversations(int(state.range(0)), 0);
    const HistoryDateFormatter formatter(benchZone);
    const QDate today = benchNow.date();
    qsizetype sections = 0;
    for (auto _ : state) {
        const auto built = historySections(list, std::nullopt, formatter, today);
        sections = built.size();
        benchmark::DoNotOptimize(sections);
    }
    state.counters["sections"] = double(sections);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(sectionRebuild)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

QString searchText(std::int64_t kind) {
    return kind == 0   ? QStringLiteral("trip")
           : kind == 1 ? QStringLiteral("island")
                       : QStringLiteral("volcano");
}

// range(1): 0 a title hit ("trip"), 1 a message hit ("island"), 2 a miss. The whole keystroke on one
// thread as the straightforward rebuild makes it: the entries, the match and the grouping.
void searchKeystroke(benchmark::State &state) {
    const Tarvik::ConversationList list = spreadConversations(int(state.range(0)), 20);
    const HistoryDateFormatter formatter(benchZone);
    const QString search = searchText(state.range(1));
    qsizetype items = 0;
    for (auto _ : state) {
        const auto built = historySections(list, search, formatter, benchNow.date());
        items = 0;
        for (const auto &section : built)
            items += section.items.size();
        benchmark::DoNotOptimize(items);
    }
    state.counters["items"] = double(items);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(searchKeystroke)->ArgsProduct({{200, 2000}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);

// The keystroke's phases: (range(2) == 0) the entries of every conversation, which the GUI thread
// makes only for a conversation listed anew; on a worker, (1) the match alone on the pool's threads
// in parallel, and (2) the whole rebuild: the match, the titled sections and the plan that brings
// the n rows shown without a search to the result. Arguments as above; wall time, the machine's
// threads shared.
void searchKeystrokePhase(benchmark::State &state) {
    const Tarvik::ConversationList list = spreadConversations(int(state.range(0)), 20);
    const HistoryDateFormatter formatter(benchZone);
    const QString search = searchText(state.range(1));
    const auto snapshot = historySearchSnapshot(list, &formatter);
    const HistoryRebuild unsearched =
        rebuildHistory(HistoryRebuildInput{snapshot, QString(), benchZone, benchNow.date(), {}, 0});
    const HistoryRebuildInput input{snapshot, search, benchZone, benchNow.date(), unsearched.plan.next, 0};
    qsizetype items = 0;
    for (const auto &run : searchHistoryByDay(snapshot, search))
        items += run.items.size();
    for (auto _ : state) {
        switch (state.range(2)) {
        case 0:
            benchmark::DoNotOptimize(historySearchSnapshot(list, &formatter).size());
            break;
        case 1:
            benchmark::DoNotOptimize(searchHistoryByDay(snapshot, search).size());
            break;
        default:
            benchmark::DoNotOptimize(rebuildHistory(input).plan.next.size());
            break;
        }
    }
    state.counters["items"] = double(items);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(searchKeystrokePhase)
    ->ArgNames({"n", "search", "phase"})
    ->ArgsProduct({{200, 2000, 10000}, {0, 1, 2}, {0, 1, 2}})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

QList<HistorySection> rowsOf(const QList<int> &order) {
    QList<HistorySection> sections;
    for (int position = 0; position < order.size(); ++position) {
        const QString title = QStringLiteral("Day %1").arg(order.at(position) / 50);
        if (sections.isEmpty() || sections.last().title != title)
            sections.append({title, title, {}});
        sections.last().items.append(HistoryItem{QStringLiteral("history_C%1").arg(order.at(position)),
                                                 QStringLiteral("C%1").arg(order.at(position)),
                                                 Tarvik::Instant{double(-order.at(position))}, std::nullopt,
                                                 std::nullopt});
    }
    return sections;
}

// range(0): 0 a page of 20 appended to 4,980 rows, 1 a row deleted from 5,000, 2 a row of the middle
// moved to the top. Each iteration carries out the change's plan (made beforehand, as a worker makes
// it) and then the plan that undoes it.
void listModelDiff(benchmark::State &state) {
    QList<int> before;
    for (int i = 0; i < 5000; ++i)
        before << i;
    QList<int> after = before;
    if (state.range(0) == 0)
        before.resize(4980);
    else if (state.range(0) == 1)
        after.removeAt(2500);
    else
        after.move(2500, 0);
    const auto from = historyRows(rowsOf(before));
    const auto to = historyRows(rowsOf(after));
    const HistoryRowsPlan forth = planHistoryRows(from, 0, to);
    const HistoryRowsPlan back = planHistoryRows(to, 0, from);
    HistoryListModel model;
    const auto carryOut = [&model](HistoryRowsPlan plan) {
        plan.revision = model.revision();
        model.beginUpdate(std::move(plan));
        model.advanceUpdate(std::numeric_limits<qsizetype>::max());
    };
    carryOut(planHistoryRows({}, 0, from));
    for (auto _ : state) {
        carryOut(forth);
        carryOut(back);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(listModelDiff)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// listModelStop/n: a keystroke while the list carries out a plan, from n rows to a search's tenth of
// them, half done: the GUI thread's CPU time to stop the plan and take the rows it leaves, which the
// next plan is made from; and as "layout_us" the time to lay those rows out as one list, which the
// worker planning the next change spends (the GUI thread did, before).
void listModelStop(benchmark::State &state) {
    QList<int> all;
    QList<int> tenth;
    for (int i = 0; i < int(state.range(0)); ++i) {
        all << i;
        if (i % 10 == 0)
            tenth << i;
    }
    const auto everyRow = historyRows(rowsOf(all));
    const auto searched = historyRows(rowsOf(tenth));
    HistoryListModel model;
    const auto carryOut = [&model](QList<HistoryRow> rows) {
        model.beginUpdate(planHistoryRows(model.rows(), model.revision(), std::move(rows)));
        model.advanceUpdate(std::numeric_limits<qsizetype>::max());
    };
    carryOut(everyRow);
    double layout = 0;
    for (auto _ : state) {
        model.beginUpdate(planHistoryRows(model.rows(), model.revision(), searched));
        model.advanceUpdate(everyRow.size() / 2);
        const qint64 start = Bench::threadCpuNanoseconds();
        model.stopUpdate();
        const HistoryShownRows shown = model.rows();
        state.SetIterationTime(double(Bench::threadCpuNanoseconds() - start) / 1e9);
        const qint64 layoutStart = Bench::threadCpuNanoseconds();
        benchmark::DoNotOptimize(shown.list().size());
        layout += double(Bench::threadCpuNanoseconds() - layoutStart) / 1e3;
        carryOut(everyRow);
    }
    state.counters["layout_us"] = layout / double(state.iterations());
}
BENCHMARK(listModelStop)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(50)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Everything posted meanwhile, the repository's deliveries and the view model's rebuild included.
void drain() {
    for (int round = 0; round < 4; ++round)
        QCoreApplication::sendPostedEvents();
}

// The backend's list of `total` conversations "C<i>", a second apart going back from the bench's
// now, paged by offset and limit; the history's view model over a repository on it.
struct HistoryWorld {
    std::shared_ptr<TestSupport::FakeRequestMaker> transport =
        std::make_shared<TestSupport::FakeRequestMaker>();
    std::shared_ptr<Bench::DiscardingCache> cache = std::make_shared<Bench::DiscardingCache>();
    Platform::EventStream<std::monostate> settingsChanged;
    std::shared_ptr<Platform::ManualClock> clock = std::make_shared<Platform::ManualClock>();
    // Preferences as they are on a new device (history on, as the repository has it); none is written.
    QTemporaryDir folder;
    std::shared_ptr<Settings::SettingsManager> settings = std::make_shared<Settings::UserDefaultsSettings>(
        std::make_shared<Platform::KeyValueStore>(QStringLiteral("standard"), folder.path()), *clock);
    std::shared_ptr<Tarvik::ConversationRepository> repository;
    std::unique_ptr<HistoryViewModel> history;

    explicit HistoryWorld(qint64 total) {
        transport->route(QStringLiteral("/conversations"),
                         [total](const API::Request &request) -> TestSupport::FakeRequestMaker::Answer {
                             return TestSupport::FakeRequestMaker::response(
                                 200, page(request.url, total), {{"Content-Type", "application/json"}});
                         });
        Platform::DeploymentConfig deployment;
        deployment.backendOrigin = QUrl(QStringLiteral("https://backend.example"));
        auto api =
            std::make_shared<API::API>(transport, nullptr, std::make_shared<TestSupport::FakeTokenProvider>(),
                                       std::nullopt, deployment, QStringLiteral("DEVICE-1"));
        repository = std::make_shared<Tarvik::ConversationRepository>(
            std::make_shared<Tarvik::ConversationService>(api), cache, [] { return true; },
            settingsChanged.publisher(), [] { return true; });
        clock->advance(
            std::chrono::milliseconds(benchNow.toMSecsSinceEpoch() - clock->now().toMSecsSinceEpoch()));
        // No coordinators, context or previews: the list's work alone.
        history = std::make_unique<HistoryViewModel>(HistoryViewModel::Dependencies{
            .coordinatorProvider = nullptr,
            .repository = repository,
            .context = nullptr,
            .settings = settings,
            .track = {},
            .clock = clock,
            .timeZone = benchZone,
            .keyboard = std::nullopt,
            .makeMessagesViewModel = {},
            .log = Logging::Log::main(),
        });
    }

    static QByteArray page(const QUrl &url, qint64 total) {
        const QUrlQuery query(url);
        const qint64 offset = query.queryItemValue(QStringLiteral("offset")).toLongLong();
        const qint64 limit = query.queryItemValue(QStringLiteral("limit")).toLongLong();
        QJsonArray items;
        for (qint64 i = offset; i < std::min(total, offset + limit); ++i) {
            const QString date = benchNow.addSecs(-i).toUTC().toString(Qt::ISODateWithMs);
            items.append(QJsonObject{{"id", QStringLiteral("C%1").arg(i)},
                                     {"title", QStringLiteral("Planning trip %1").arg(i)},
                                     {"create_time", date},
                                     {"update_time", date},
                                     {"current_node", "leaf"}});
        }
        return QJsonDocument(QJsonObject{{"items", items}, {"total", total}}).toJson(QJsonDocument::Compact);
    }
};

// historyPage/n: one page of 20 more while n (up to n + 500) are listed, from the request to the
// rebuilt list model: the repository's merge and publication, the view model's index and sections and
// the list model's rows. The GUI thread's CPU time per page (decoding runs on a worker).
void historyPage(benchmark::State &state) {
    const qint64 listed = state.range(0);
    constexpr int pages = 25;
    HistoryWorld world(listed + 20 * pages);
    Bench::runToEnd(world.repository->refreshConversationList());
    while (world.repository->conversations().get().size() < listed)
        Bench::runToEnd(world.repository->fetchMoreItems());
    // The first list is rebuilt whole on a worker; the pages after it are tails.
    Platform::finishPendingWork();
    for (auto _ : state) {
        const qint64 start = Bench::threadCpuNanoseconds();
        Bench::runToEnd(world.repository->fetchMoreItems());
        drain();
        state.SetIterationTime(double(Bench::threadCpuNanoseconds() - start) / 1e9);
    }
    if (world.history->listModel()->rowCount() != world.repository->conversations().get().size())
        state.SkipWithError("the rows did not follow the pages");
    state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(historyPage)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(25)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// A keystroke from its call until the view model publishes, the event loop run as the app runs it:
// the GUI thread's CPU time in all, the most it spent in one pass of the loop (the longest the GUI
// was held at one time), the most one pass held it counting its waits for a CPU, and the wall time
// until the result shows.
struct Keystroke {
    qint64 cpu = 0;
    qint64 longest = 0;
    qint64 longestHeld = 0;
    qint64 wall = 0;
};

// The GUI thread's CPU time and the time it waited, runnable, for a CPU (the kernel's run-queue delay;
// 0 where the kernel does not tell it). The two add up to the wall time a pass held the thread, its
// sleep while no event was due left out. Neither sees a virtual CPU the host stops: the guest charges
// that to the thread as CPU time.
struct ThreadTimes {
    qint64 cpu = 0;
    qint64 runDelay = 0;

    static ThreadTimes now() {
        static const int schedstat = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
        ThreadTimes times{Bench::threadCpuNanoseconds(), 0};
        char text[96];
        const ssize_t read = schedstat >= 0 ? ::pread(schedstat, text, sizeof text - 1, 0) : -1;
        if (read > 0) {
            text[read] = 0;
            long long running = 0;
            long long waiting = 0;
            if (std::sscanf(text, "%lld %lld", &running, &waiting) == 2)
                times.runDelay = waiting;
        }
        return times;
    }
};

Keystroke typeInto(HistoryViewModel &history, const QString &text) {
    bool published = false;
    const auto connection =
        QObject::connect(&history, &HistoryViewModel::sectionsChanged, [&published] { published = true; });
    Keystroke keystroke;
    const auto count = [&keystroke](const ThreadTimes &start, const ThreadTimes &end) {
        const qint64 cpu = end.cpu - start.cpu;
        keystroke.cpu += cpu;
        keystroke.longest = std::max(keystroke.longest, cpu);
        keystroke.longestHeld = std::max(keystroke.longestHeld, cpu + end.runDelay - start.runDelay);
    };
    QElapsedTimer wall;
    wall.start();
    ThreadTimes start = ThreadTimes::now();
    history.updateSearch(text);
    count(start, ThreadTimes::now());
    while (!published) {
        start = ThreadTimes::now();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        count(start, ThreadTimes::now());
    }
    keystroke.wall = wall.nsecsElapsed();
    QObject::disconnect(connection);
    return keystroke;
}

// n conversations with 20-message branches listed in the view model, no search.
struct SearchWorld {
    HistoryWorld world{0};

    explicit SearchWorld(int n) {
        world.cache->stored = spreadConversations(n, 20);
        Bench::runToEnd(world.repository->refreshConversationList());
        Platform::finishPendingWork();
    }
};

// searchPublished/n/search: a keystroke (search as above) over n listed conversations with
// 20-message branches, from no search: the GUI thread's CPU time from the keystroke to the published
// result (the match runs on a worker); as "longest_ms" the longest the GUI thread was held at once
// in CPU time, as "longest_held_ms" in CPU time and waits for a CPU, and as "latency_ms" the wall
// milliseconds until the result shows (for a miss: the answer's).
void searchPublished(benchmark::State &state) {
    SearchWorld search(int(state.range(0)));
    HistoryViewModel &history = *search.world.history;
    const QString text = searchText(state.range(1));
    double latency = 0;
    double longest = 0;
    double longestHeld = 0;
    for (auto _ : state) {
        typeInto(history, QString());
        const Keystroke keystroke = typeInto(history, text);
        state.SetIterationTime(double(keystroke.cpu) / 1e9);
        latency += double(keystroke.wall) / 1e6;
        longest = std::max(longest, double(keystroke.longest) / 1e6);
        longestHeld = std::max(longestHeld, double(keystroke.longestHeld) / 1e6);
    }
    state.counters["latency_ms"] = latency / double(state.iterations());
    state.counters["longest_ms"] = longest;
    state.counters["longest_held_ms"] = longestHeld;
    state.counters["rows"] = double(history.listModel()->rowCount());
}
BENCHMARK(searchPublished)
    ->ArgNames({"n", "search"})
    ->ArgsProduct({{200, 2000, 10000}, {0, 1, 2}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// searchTyped/n: "island" typed letter by letter over n listed conversations with 20-message
// branches, each letter once the last one's result shows, then the search cleared: the GUI thread's
// CPU time per keystroke, the longest it was held at once over all of them ("longest_ms", and with
// waits for a CPU "longest_held_ms"), and the mean wall milliseconds from a keystroke to its result
// ("latency_ms").
void searchTyped(benchmark::State &state) {
    SearchWorld search(int(state.range(0)));
    HistoryViewModel &history = *search.world.history;
    const QString word = QStringLiteral("island");
    double latency = 0;
    double longest = 0;
    double longestHeld = 0;
    qsizetype keystrokes = 0;
    for (auto _ : state) {
        qint64 cpu = 0;
        for (qsizetype typed = 1; typed <= word.size() + 1; ++typed) {
            const Keystroke keystroke =
                typeInto(history, typed <= word.size() ? word.left(typed) : QString());
            cpu += keystroke.cpu;
            latency += double(keystroke.wall) / 1e6;
            longest = std::max(longest, double(keystroke.longest) / 1e6);
            longestHeld = std::max(longestHeld, double(keystroke.longestHeld) / 1e6);
            ++keystrokes;
        }
        state.SetIterationTime(double(cpu) / 1e9 / double(word.size() + 1));
    }
    state.counters["latency_ms"] = latency / double(keystrokes);
    state.counters["longest_ms"] = longest;
    state.counters["longest_held_ms"] = longestHeld;
}
BENCHMARK(searchTyped)->Arg(200)->Arg(2000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

VANTREL_BENCH_GROUP(history)(int argc, char **argv) {
    return Bench::runBenchmarks(argc, argv);
}
