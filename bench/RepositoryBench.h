#pragma once
// What the benchmarks that drive a conversation repository share: a cache that writes nothing (the
// file work is measured by the cache's own benchmark) and hands its first load what it was given,
// and a task run to its end on the benchmark's thread.
#include "Tarvik/ConversationCache.h"

#include <QCoreApplication>

namespace Bench {

class DiscardingCache final : public Tarvik::ConversationCache {
public:
    // What loadConversations() answers.
    QList<Tarvik::Conversation> stored;

    QCoro::Task<QList<Tarvik::Conversation>> loadConversations() override { co_return stored; }
    QCoro::Task<void> persist(Tarvik::Conversation) override { co_return; }
    QCoro::Task<void> deleteConversation(Tarvik::Conversation) override { co_return; }
    QCoro::Task<void> deleteAll() override { co_return; }
};

namespace detail {
inline QCoro::Task<void> runAndMark(QCoro::Task<void> task, bool *done) {
    co_await task;
    *done = true;
}
} // namespace detail

// Runs the event loop until the task has ended.
inline void runToEnd(QCoro::Task<void> task) {
    bool done = false;
    auto running = detail::runAndMark(std::move(task), &done);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace Bench
