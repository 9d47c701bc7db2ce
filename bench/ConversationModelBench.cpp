// The conversation model's hot paths: the displayed message list of the current branch, rebuilt for
// every streamed event, and loading the cached conversations at start.
#include "BenchMain.h"
#include "ConversationCorpus.h"
#include "Logging/Log.h"
#include "Tarvik/FileConversationCache.h"
#include "Tarvik/MessageListAdapter.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Tarvik;
using BenchCorpus::chainConversation;

namespace {

void displayedMessages(benchmark::State &state) {
    // The chain's root node counts towards the argument: 100 gives the root and 99 messages, with
    // regenerated siblings at messages 10, 20 and so on to 90, which lie off the path to the leaf.
    const Conversation conversation = chainConversation(int(state.range(0)) - 1, 10);
    const MessageListAdapter adapter;
    const TreeNodePtr leaf = conversation.currentLeafNode();
    for (auto _ : state) {
        // The list is built anew in each iteration because the next step moves it away.
        auto list = adapter.messages(adapter.pathMessages(leaf), conversation, {});
        list = adapter.applyStreamingState(std::move(list), conversation,
                                           MessageListAdapter::StreamingState::receivingResponse, {});
        benchmark::DoNotOptimize(list);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(displayedMessages)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The results go out through pointers to the caller's locals, so the caller must stay in scope
// until done is set; done comes last, when count is already written.
QCoro::Task<void> load(FileConversationCache *cache, qsizetype *count, bool *done) {
    *count = (co_await cache->loadConversations()).size();
    *done = true;
}

// The conversation is taken by value so that the coroutine's own frame holds it while persist is
// suspended.
QCoro::Task<void> store(FileConversationCache *cache, Conversation conversation, bool *done) {
    co_await cache->persist(std::move(conversation));
    *done = true;
}

// The flag is a reference, read again after each batch of events. A task that finished without
// suspending skips the loop, which would otherwise sleep waiting for an event.
void runToEnd(const bool &done) {
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Conversations of 20 messages each, as files written by the cache itself.
void loadCachedConversations(benchmark::State &state) {
    // Declared before the cache, so the folder is deleted only after the cache is destroyed.
    QTemporaryDir folder;
    FileConversationCache cache(folder.filePath(QStringLiteral("conversations")));
    for (int i = 0; i < state.range(0); ++i) {
        Conversation conversation = chainConversation(19, 10);
        // chainConversation gives every conversation the same id, so each needs its own here to be
        // stored as a separate one.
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

VANTREL_BENCH_GROUP(conversation_model)(int argc, char **argv) {
    return Bench::runBenchmarks(argc, argv);
}
