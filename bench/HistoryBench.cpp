// The history list's work per change: the date sections rebuilt from the whole list (conversations
// spread over two years), one search keystroke over conversations with 20-message branches of 500
// characters (a title hit, a message hit, a miss; whole and by phase: the GUI thread's entries and
// grouping, the worker's match), and the list model's id-keyed update on 5,000 rows (a page
// appended, a row deleted, a row moved to the top). Then the same through the repository and the
// view model as the app runs them, in the GUI thread's CPU time (the machine is shared): a page of
// 20 added to n listed conversations, and a keystroke over n from the search's start to its
// published result, with the wall time until that result as a counter.
#include "API/API.h"
#include "BenchMain.h"
#include "FramePhases.h"
#include "Platform/Async/Clock.h"
#include "Platform/Config/DeploymentConfig.h"
#include "RepositoryBench.h"
#include "Support/FakeRequestMaker.h"
#include "Support/FakeTokenProvider.h"
#include "Vantrel/UI/History/HistoryListModel.h"
#include "Vantrel/UI/History/HistoryViewModel.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <QUrlQuery>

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
// thread: the snapshot, the match and the grouping.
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
// makes only for a conversation listed anew; on a worker (2), the match; on the GUI thread (1), the
// grouping of its runs of days into titled sections. Arguments as above.
void searchKeystrokePhase(benchmark::State &state) {
    const Tarvik::ConversationList list = spreadConversations(int(state.range(0)), 20);
    const HistoryDateFormatter formatter(benchZone);
    const QString search = searchText(state.range(1));
    const auto snapshot = historySearchSnapshot(list, &formatter);
    const auto runs = searchHistoryByDay(snapshot, search);
    qsizetype items = 0;
    for (const auto &run : runs)
        items += run.items.size();
    QHash<QDate, QString> titles;
    const auto titleOf = [&](QDate day) {
        auto title = titles.constFind(day);
        if (title == titles.cend())
            title = titles.insert(day, formatter.sectionTitle(day, benchNow.date()));
        return *title;
    };
    for (auto _ : state) {
        switch (state.range(2)) {
        case 0:
            benchmark::DoNotOptimize(historySearchSnapshot(list, &formatter).size());
            break;
        case 1: {
            QList<HistorySection> sections;
            appendHistoryDayRuns(sections, runs, titleOf);
            benchmark::DoNotOptimize(sections.size());
            break;
        }
        default:
            benchmark::DoNotOptimize(searchHistoryByDay(snapshot, search).size());
            break;
        }
    }
    state.counters["items"] = double(items);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(searchKeystrokePhase)
    ->ArgNames({"n", "search", "phase"})
    ->ArgsProduct({{200, 2000, 10000}, {0, 1, 2}, {0, 1, 2}})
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
// moved to the top. Each iteration applies the change and then undoes it.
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
    const auto from = rowsOf(before);
    const auto to = rowsOf(after);
    HistoryListModel model;
    model.setSections(from);
    for (auto _ : state) {
        model.setSections(to);
        model.setSections(from);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(listModelDiff)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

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
        auto clock = std::make_shared<Platform::ManualClock>();
        clock->advance(
            std::chrono::milliseconds(benchNow.toMSecsSinceEpoch() - clock->now().toMSecsSinceEpoch()));
        // No coordinators, context or previews: the list's work alone.
        history = std::make_unique<HistoryViewModel>(HistoryViewModel::Dependencies{
            .coordinatorProvider = nullptr,
            .repository = repository,
            .context = nullptr,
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
    drain();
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

// searchPublished/n/search: a keystroke (search as above) over n listed conversations with
// 20-message branches, from no search: the GUI thread's CPU time from the keystroke to the published
// result (the match runs on a worker), and as "latency" the wall milliseconds until the result shows.
void searchPublished(benchmark::State &state) {
    const int n = int(state.range(0));
    HistoryWorld world(0);
    world.cache->stored = spreadConversations(n, 20);
    Bench::runToEnd(world.repository->refreshConversationList());
    drain();
    HistoryViewModel &history = *world.history;
    const QString search = searchText(state.range(1));
    double latency = 0;
    for (auto _ : state) {
        history.updateSearch(QString());
        drain();
        bool published = false;
        const auto connection = QObject::connect(&history, &HistoryViewModel::sectionsChanged,
                                                 [&published] { published = true; });
        QElapsedTimer wall;
        wall.start();
        const qint64 start = Bench::threadCpuNanoseconds();
        history.updateSearch(search);
        while (!published)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.SetIterationTime(double(Bench::threadCpuNanoseconds() - start) / 1e9);
        latency += double(wall.nsecsElapsed()) / 1e6;
        QObject::disconnect(connection);
    }
    state.counters["latency_ms"] = latency / double(state.iterations());
    state.counters["rows"] = double(history.listModel()->rowCount());
}
BENCHMARK(searchPublished)
    ->ArgNames({"n", "search"})
    ->ArgsProduct({{200, 2000, 10000}, {0, 1, 2}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace

VANTREL_BENCH_GROUP(history)(int argc, char **argv) {
    return Bench::runBenchmarks(argc, argv);
}
