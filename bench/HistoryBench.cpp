// The history list's work per change: the date sections rebuilt from the whole list (conversations
// spread over two years), one search keystroke over conversations with 20-message branches of 500
// characters (a title hit, a message hit, a miss; whole and by phase: the GUI thread's copy and
// grouping, the worker's match), and the list model's id-keyed update on 5,000 rows (a page
// appended, a row deleted, a row moved to the top).
#include "BenchMain.h"
#include "Vantrel/UI/History/HistoryListModel.h"
#include "Vantrel/UI/History/HistorySections.h"

#include <QTimeZone>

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
    const auto list = spreadConversations(int(state.range(0)), 0);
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
    const auto list = spreadConversations(int(state.range(0)), 20);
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

// The keystroke's phases as the view model splits them: on the GUI thread the copy of what the
// search reads, then (range(2) == 1) the grouping of its items into sections; between them, on a
// worker (range(2) == 2), the match. Arguments as above.
void searchKeystrokePhase(benchmark::State &state) {
    const auto list = spreadConversations(int(state.range(0)), 20);
    const HistoryDateFormatter formatter(benchZone);
    const QString search = searchText(state.range(1));
    const auto snapshot = historySearchSnapshot(list);
    const auto items = searchHistory(snapshot, search);
    for (auto _ : state) {
        switch (state.range(2)) {
        case 0:
            benchmark::DoNotOptimize(historySearchSnapshot(list).size());
            break;
        case 1:
            benchmark::DoNotOptimize(groupHistorySections(items, formatter, benchNow.date()).size());
            break;
        default:
            benchmark::DoNotOptimize(searchHistory(snapshot, search).size());
            break;
        }
    }
    state.counters["items"] = double(items.size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(searchKeystrokePhase)
    ->ArgNames({"n", "search", "phase"})
    ->ArgsProduct({{200, 2000}, {0, 1, 2}, {0, 1, 2}})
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

} // namespace

VANTREL_BENCH_GROUP(history)(int argc, char **argv) {
    return Bench::runBenchmarks(argc, argv);
}
