// The conversation model's hot paths: the displayed message list of the current branch, rebuilt for
// every streamed event, and loading the cached conversations at start.
#include "Logging/Log.h"
#include "Tarvik/FileConversationCache.h"
#include "Tarvik/MessageListAdapter.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Tarvik;

namespace {

API::ConversationMessage wireMessage(int index) {
    API::ConversationMessage m;
    m.id = QStringLiteral("message-%1").arg(index);
    m.createTime = 1687219200.0 + index;
    const bool fromUser = index % 2 == 1;
    m.author.role =
        fromUser ? API::ConversationMessageAuthorRole::user : API::ConversationMessageAuthorRole::assistant;
    m.content = API::TextContent::fromText(
        QStringLiteral(
            "A reply of ordinary length with some **Markdown**, a list and a sentence or two more. ")
            .repeated(fromUser ? 1 : 4));
    if (!fromUser) {
        m.endTurn = true;
        m.metadata = API::ConversationMessageMetadata{};
        m.metadata->modelSlug = QStringLiteral("qrm-4");
        m.metadata->citations = QList<API::ConversationMessageMetadataCitation>{
            {10,
             20,
             API::ConversationMessageMetadataCitationMetadata{"Source", "https://example.com/a", {}, {}},
             {}}};
    }
    return m;
}

// A system root and a chain of `nodes` messages, with a second (regenerated) branch every tenth node.
Conversation chainConversation(int nodes) {
    Conversation conversation(QStringLiteral("bench"), ConversationConfig::defaultConfig());
    TreeNodePtr parent = conversation.tree()->rootNode();
    for (int i = 1; i < nodes; ++i) {
        auto child = TreeNode::make(QStringLiteral("node-%1").arg(i), Instant{double(i)}, wireMessage(i));
        parent->add(child);
        if (i % 10 == 0)
            parent->add(
                TreeNode::make(QStringLiteral("branch-%1").arg(i), Instant{double(i)}, wireMessage(i)));
        parent = child;
    }
    conversation.currentLeafNodeId = parent->id();
    return conversation;
}

void displayedMessages(benchmark::State &state) {
    const Conversation conversation = chainConversation(int(state.range(0)));
    const MessageListAdapter adapter;
    const TreeNodePtr leaf = conversation.currentLeafNode();
    for (auto _ : state) {
        auto list = adapter.messages(adapter.pathMessages(leaf), conversation, {});
        list = adapter.applyStreamingState(std::move(list), conversation,
                                           MessageListAdapter::StreamingState::receivingResponse, {});
        benchmark::DoNotOptimize(list);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(displayedMessages)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

QCoro::Task<void> load(FileConversationCache *cache, qsizetype *count, bool *done) {
    *count = (co_await cache->loadConversations()).size();
    *done = true;
}

QCoro::Task<void> store(FileConversationCache *cache, Conversation conversation, bool *done) {
    co_await cache->persist(std::move(conversation));
    *done = true;
}

void runToEnd(const bool &done) {
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Conversations of 20 messages each, as files written by the cache itself.
void loadCachedConversations(benchmark::State &state) {
    QTemporaryDir folder;
    FileConversationCache cache(folder.filePath(QStringLiteral("conversations")));
    for (int i = 0; i < state.range(0); ++i) {
        Conversation conversation = chainConversation(20);
        conversation.id = QStringLiteral("conversation-%1").arg(i);
        bool done = false;
        auto task = store(&cache, std::move(conversation), &done);
        runToEnd(done);
    }
    for (auto _ : state) {
        qsizetype count = 0;
        bool done = false;
        auto task = load(&cache, &count, &done);
        runToEnd(done);
        if (count != state.range(0))
            state.SkipWithError("not every conversation loaded");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(loadCachedConversations)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    Logging::Log::setupLogging(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
