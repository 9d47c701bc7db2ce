// What one streamed event of a long reply costs the message list's logic on the main thread: a fake
// coordinator publishes growing versions of a 20 KB reply at the end of a conversation of earlier
// messages of about 1 KB each, as the coordinator does (the earlier messages shared, the last one
// replaced); the messages view model takes each list and the list model turns it into row changes.
//
// messagesList/<earlier messages>/<events>: p50 and p99 of the main thread's CPU time per event
// (from the delivery of the list to the end of the model's signals), and per event the rows named by
// dataChanged and the structural signals (inserts, removes, moves, layout changes, resets). The goal:
// one dataChanged row, no structural signal, and a cost after 5,000 messages at most three times the
// cost after 50. Thread CPU, not wall time: the machine is shared.
#include "BenchMain.h"

#include "Platform/Async/Clock.h"
#include "Support/FakeMessagesConversation.h"
#include "Vantrel/UI/MessageList/MessagesViewModel.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include <time.h>

using Tarvik::Message;
using Tarvik::MessageList;

namespace {

constexpr qsizetype replyCharacters = 20 * 1024;
constexpr qsizetype earlierCharacters = 1024;

std::chrono::nanoseconds threadCpuTime() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

QString prose(qsizetype characters, int seed) {
    static const QStringList words{QStringLiteral("harbour"), QStringLiteral("lantern"),
                                   QStringLiteral("the"),     QStringLiteral("**gale**"),
                                   QStringLiteral("café"),    QStringLiteral("of"),
                                   QStringLiteral("`rope`"),  QStringLiteral("shore")};
    QString text;
    for (int i = seed; text.size() < characters; ++i)
        text +=
            words[(i * 7) % words.size()] + (i % 13 == 12 ? QStringLiteral(".\n\n") : QStringLiteral(" "));
    text.truncate(characters);
    return text;
}

Message message(QString id, Message::Role role, QString text, bool complete) {
    return Message(id, QStringLiteral("conversation-1"), id, role, Message::Markdown{std::move(text)},
                   Tarvik::Instant::fromUnixSeconds(1'700'000'000), complete, false, false, false,
                   Message::ModelType::qrm4);
}

QCoro::Task<Tarvik::Conversation> unchanged(Tarvik::Conversation conversation) {
    co_return conversation;
}

Vantrel::MessagesViewModel::Dependencies
services(const Platform::Published<bool> &streaming,
         const Platform::Published<std::optional<Tarvik::User>> &user) {
    return {
        .isStreaming = [streaming] { return streaming.get(); },
        .isStreamingPublisher = streaming.publisher(),
        .currentUser = [user] { return user.get(); },
        .currentUserPublisher = user.publisher(),
        .refresh = unchanged,
        .cancelRefresh = [](Tarvik::Conversation) {},
        .thumbsUp = {},
        .thumbsDown = {},
        .requestNewThread = [] {},
        .shareAsImageEnabled = [] { return false; },
        .clock = std::make_shared<Platform::ManualClock>(),
        .pasteboard = std::make_shared<Platform::RecordingPasteboard>(),
        .track = [](const Analytics::AnalyticsEvent &,
                    const std::optional<Analytics::AnalyticsProperties> &) {},
        .logger = {},
    };
}

void messagesList(benchmark::State &state) {
    const int earlier = int(state.range(0));
    const int events = int(state.range(1));
    const QString reply = prose(replyCharacters, 3);

    QList<Message> start;
    for (int i = 0; i < earlier; ++i)
        start.append(message(QStringLiteral("m%1").arg(i),
                             i % 2 ? Message::Role::assistant : Message::Role::user,
                             prose(earlierCharacters, i), true));
    start.append(
        message(QStringLiteral("reply"), Message::Role::assistant, Message::typingIndicator(), false));

    std::vector<double> perEvent;
    double changedRows = 0, structural = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto fake = TestSupport::FakeMessagesConversation::make();
        Platform::Published<bool> streaming{true};
        Platform::Published<std::optional<Tarvik::User>> user{std::nullopt};
        fake->state.set(Tarvik::ConversationState::receivingResponse());
        fake->messages.set(MessageList(start));
        Vantrel::MessagesViewModel viewModel(services(streaming, user), fake->driver());
        QCoreApplication::processEvents();
        QAbstractItemModel *model = viewModel.listModel();
        QObject::connect(model, &QAbstractItemModel::dataChanged,
                         [&](const QModelIndex &from, const QModelIndex &to) {
                             changedRows += to.row() - from.row() + 1;
                         });
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            QObject::connect(model, signal, [&] { ++structural; });
        QObject::connect(model, &QAbstractItemModel::rowsMoved, [&] { ++structural; });
        QObject::connect(model, &QAbstractItemModel::layoutChanged, [&] { ++structural; });
        QObject::connect(model, &QAbstractItemModel::modelReset, [&] { ++structural; });
        state.ResumeTiming();

        MessageList list = fake->messages.get();
        for (int event = 1; event <= events; ++event) {
            const bool last = event == events;
            list = list.withLast(message(QStringLiteral("reply"), Message::Role::assistant,
                                         reply.left(replyCharacters * event / events), last));
            fake->messages.set(list);
            const auto before = threadCpuTime();
            QCoreApplication::processEvents();
            perEvent.push_back(std::chrono::duration<double>(threadCpuTime() - before).count());
        }
        if (viewModel.messages().last().text().size() != replyCharacters)
            state.SkipWithError("the reply did not arrive whole");
    }
    std::sort(perEvent.begin(), perEvent.end());
    const auto at = [&](double q) {
        return perEvent[std::min(perEvent.size() - 1, size_t(q * double(perEvent.size())))];
    };
    const double allEvents = double(perEvent.size());
    state.counters["p50_us"] = at(0.50) * 1e6;
    state.counters["p99_us"] = at(0.99) * 1e6;
    state.counters["changed_rows_per_event"] = changedRows / allEvents;
    state.counters["structural_per_event"] = structural / allEvents;
}

BENCHMARK(messagesList)
    ->Args({50, 2000})
    ->Args({500, 2000})
    ->Args({5000, 2000})
    ->Args({50, 50})
    ->Unit(benchmark::kMillisecond);

} // namespace

VANTREL_BENCH_GROUP(messages_list)(int argc, char **argv) {
    return Bench::runBenchmarks<QGuiApplication>(argc, argv);
}
