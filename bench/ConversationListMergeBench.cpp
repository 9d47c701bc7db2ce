// Refreshing the conversation list: one page of 20 listed conversations decoded and merged into a
// repository that holds many, with every stored conversation's file write answered at once, so the
// figure is the repository's own work (decoding, joining, the window, events and the sorted list).
#include "API/API.h"
#include "BenchMain.h"
#include "Logging/Log.h"
#include "Platform/Config/DeploymentConfig.h"
#include "RepositoryBench.h"
#include "Support/FakeRequestMaker.h"
#include "Support/FakeTokenProvider.h"
#include "Tarvik/ConversationRepository.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <benchmark/benchmark.h>

using namespace Tarvik;

namespace {

// The conversation with index i was last changed i seconds after the reference date.
QString dateOf(int index) {
    return QDateTime::fromMSecsSinceEpoch(qint64(Instant{double(index)}.unixSeconds() * 1000),
                                          QTimeZone::utc())
        .toString(Qt::ISODateWithMs);
}

// The list's first page: the newest 20 of stored conversations, without their node tables, as the
// backend lists them.
QByteArray firstPage(int stored) {
    QJsonArray items;
    for (int index = stored; index > stored - int(ConversationRepository::pageSize); --index)
        items.append(QJsonObject{{"id", QStringLiteral("c%1").arg(index)},
                                 {"title", QStringLiteral("Conversation %1").arg(index)},
                                 {"create_time", dateOf(index)},
                                 {"update_time", dateOf(index)},
                                 {"current_node", "leaf"}});
    return QJsonDocument(QJsonObject{{"items", items}, {"total", stored}}).toJson(QJsonDocument::Compact);
}

// A conversation with a user question and an answer, as a coordinator stores it.
Conversation storedConversation(int index) {
    Conversation conversation(QStringLiteral("c%1").arg(index), ConversationConfig::defaultConfig());
    conversation.remoteId = conversation.id;
    conversation.modificationDate = Instant{double(index)};
    TreeNodePtr parent = conversation.tree()->rootNode();
    for (int turn = 0; turn < 2; ++turn) {
        API::ConversationMessage message;
        message.id = QStringLiteral("m%1-%2").arg(index).arg(turn);
        message.author.role = turn == 0 ? API::ConversationMessageAuthorRole::user
                                        : API::ConversationMessageAuthorRole::assistant;
        message.content = API::TextContent::fromText(QStringLiteral("Some words of a message. ").repeated(8));
        auto node = TreeNode::make(message.id, Instant{double(index)}, message);
        parent->add(node);
        parent = node;
    }
    conversation.currentLeafNodeId = parent->id();
    return conversation;
}

void mergeFirstPage(benchmark::State &state) {
    const int stored = int(state.range(0));
    Platform::DeploymentConfig deployment;
    deployment.backendOrigin = QUrl(QStringLiteral("https://backend.example"));
    auto transport = std::make_shared<TestSupport::FakeRequestMaker>();
    transport->otherwise = TestSupport::FakeRequestMaker::response(200, firstPage(stored),
                                                                   {{"Content-Type", "application/json"}});
    auto api =
        std::make_shared<API::API>(transport, nullptr, std::make_shared<TestSupport::FakeTokenProvider>(),
                                   std::nullopt, deployment, QStringLiteral("DEVICE-1"));
    Platform::EventStream<std::monostate> settingsChanged;
    ConversationRepository repository(
        std::make_shared<ConversationService>(api), std::make_shared<Bench::DiscardingCache>(),
        [] { return false; }, settingsChanged.publisher(), [] { return true; });
    for (int index = 1; index <= stored; ++index)
        Bench::runToEnd(repository.update(storedConversation(index), false));

    for (auto _ : state)
        Bench::runToEnd(repository.refreshConversationList());
    if (repository.conversations().get().size() != stored ||
        repository.fetchState().get() != ConversationRepository::FetchState::idle)
        state.SkipWithError("the page did not merge as expected");
    state.SetItemsProcessed(state.iterations() * ConversationRepository::pageSize);
}
BENCHMARK(mergeFirstPage)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

VANTREL_BENCH_GROUP(conversation_list_merge)(int argc, char **argv) {
    return Bench::runBenchmarks(argc, argv);
}
