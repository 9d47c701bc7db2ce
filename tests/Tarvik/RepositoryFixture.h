#pragma once
// The repository under test over a scripted backend client and a conversation store in memory,
// with the helpers its tests share: conversations by date, whole-conversation bodies, running a
// task in the background and waiting for a condition.
#include "API/API.h"
#include "InMemoryConversationCache.h"
#include "Platform/Config/DeploymentConfig.h"
#include "Support/Await.h"
#include "Support/FakeRequestMaker.h"
#include "Support/FakeTokenProvider.h"
#include "Tarvik/ConversationRepository.h"

#include <QCoreApplication>

namespace TarvikTest {

using Tarvik::Conversation;
using Tarvik::ConversationConfig;
using Tarvik::ConversationRepository;
using Tarvik::ConversationService;
using Tarvik::Instant;

inline Conversation conversation(const QString &id, double modified,
                                 std::optional<QString> remoteId = std::nullopt) {
    Conversation c(id, ConversationConfig::defaultConfig());
    c.modificationDate = Instant{modified};
    c.remoteId = std::move(remoteId);
    return c;
}

// A whole conversation body as the backend sends it: one root node and the title.
inline QByteArray body(const QString &title) {
    return QStringLiteral(R"({"title": "%1", "create_time": 1687219200, "update_time": 1687219300,
        "current_node": "root", "moderation_results": [],
        "mapping": {"root": {"id": "root", "children": []}}})")
        .arg(title)
        .toUtf8();
}

// Runs a task to its end in the background, keeping its outcome for the test.
struct Outcome {
    bool done = false;
    std::optional<Conversation> value;
    std::exception_ptr error;
};

inline QCoro::Task<void> collect(QCoro::Task<Conversation> task, std::shared_ptr<Outcome> outcome) {
    try {
        outcome->value = co_await task;
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}

inline std::shared_ptr<Outcome> start(QCoro::Task<Conversation> task) {
    auto outcome = std::make_shared<Outcome>();
    collect(std::move(task), outcome);
    return outcome;
}

using TestSupport::runUntil;

inline QStringList ids(const ConversationList &conversations) {
    QStringList out;
    for (const auto &c : conversations)
        out << c.id;
    return out;
}

// The backend client over a scripted transport.
struct Backend {
    Backend() {
        Platform::DeploymentConfig deployment;
        deployment.backendOrigin = QUrl(QStringLiteral("https://backend.example"));
        service = std::make_shared<ConversationService>(std::make_shared<API::API>(
            transport, nullptr, tokens, std::nullopt, deployment, QStringLiteral("DEVICE-1")));
    }

    std::shared_ptr<TestSupport::FakeRequestMaker> transport =
        std::make_shared<TestSupport::FakeRequestMaker>();
    std::shared_ptr<TestSupport::FakeTokenProvider> tokens =
        std::make_shared<TestSupport::FakeTokenProvider>();
    std::shared_ptr<ConversationService> service;
};

struct Fixture {
    // history is the setting's value, which a test may change before it signals the change.
    explicit Fixture(bool history = true, std::shared_ptr<Tarvik::ConversationCache> store = nullptr)
        : history(history)
        , cache(std::make_shared<InMemoryConversationCache>())
        , repository(
              backend.service, store ? store : cache,
              [this] {
                  ++historyReads;
                  return this->history;
              },
              settingsChanged.publisher(), [this] { return pruningDisabled; }) {
        subscription = repository.events().subscribe(&repository,
                                                     [this](const auto &event) { events.push_back(event); });
    }

    // Events are delivered on a later turn of the event loop.
    void deliver() { QCoreApplication::processEvents(); }

    bool history;
    int historyReads = 0;
    bool pruningDisabled = false;
    Platform::EventStream<std::monostate> settingsChanged;
    Backend backend;
    std::shared_ptr<InMemoryConversationCache> cache;
    ConversationRepository repository;
    std::vector<ConversationRepository::Event> events;
    Platform::Subscription subscription;
};

} // namespace TarvikTest
