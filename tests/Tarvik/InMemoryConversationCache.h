#pragma once
// A conversation store in memory for the repository's tests: it records every call, can be told to
// fail a write or a removal, and can hold a removal or a write open until the test releases it.
#include "Platform/Async/Wakeup.h"
#include "Tarvik/ConversationCache.h"

#include <QHash>
#include <QStringList>

#include <stdexcept>

namespace TarvikTest {

class InMemoryConversationCache : public Tarvik::ConversationCache {
public:
    QHash<QString, Tarvik::Conversation> stored;
    QStringList calls; // "persist:<id>", "delete:<id>", "load", "deleteAll"
    QStringList failingIds;
    // Like the file cache, deleteAll goes on past a failed removal and throws at the end.
    bool deleteAllFails = false;
    // Called inside persist, before it stores: lets a test look at the repository at that moment.
    std::function<void(const Tarvik::Conversation &)> onPersist;
    // While set, persist waits for it before storing and loadConversations before reading.
    std::shared_ptr<Platform::Wakeup> persistGate;
    std::shared_ptr<Platform::Wakeup> loadGate;

    QCoro::Task<QList<Tarvik::Conversation>> loadConversations() override {
        calls << QStringLiteral("load");
        if (const auto gate = loadGate)
            co_await gate->wait();
        co_return Tarvik::sorted(stored.values());
    }

    QCoro::Task<void> persist(Tarvik::Conversation conversation) override {
        calls << QStringLiteral("persist:") + conversation.id;
        if (onPersist)
            onPersist(conversation);
        if (failingIds.contains(conversation.id))
            throw std::runtime_error("write failed");
        if (const auto gate = persistGate)
            co_await gate->wait();
        stored.insert(conversation.id, conversation);
        co_return;
    }

    QCoro::Task<void> deleteConversation(Tarvik::Conversation conversation) override {
        calls << QStringLiteral("delete:") + conversation.id;
        if (failingIds.contains(conversation.id))
            throw std::runtime_error("removal failed");
        stored.remove(conversation.id);
        co_return;
    }

    QCoro::Task<void> deleteAll() override {
        calls << QStringLiteral("deleteAll");
        stored.clear();
        if (deleteAllFails)
            throw std::runtime_error("a removal failed");
        co_return;
    }
};

} // namespace TarvikTest
