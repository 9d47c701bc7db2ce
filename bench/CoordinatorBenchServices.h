#pragma once
// What the coordinator benchmarks stand on: the real backend client over the stream opener a
// benchmark gives (its replies served from memory) and a transport that refuses every other request
// at once, a repository without a cache, settings and switches in a temporary folder, loggers that drop
// every line; and the submit of one message, run to the end of its reply.
#include "ConversationCorpus.h"

#include "API/API.h"
#include "Flagpole/FeatureFlagRegistrations.h"
#include "Platform/Config/DeploymentConfig.h"
#include "Settings/UserDefaultsSettings.h"
#include "Support/FakeRequestMaker.h"
#include "Support/FakeTokenProvider.h"
#include "Tarvik/ConversationCoordinator.h"
#include "Tarvik/ModelsProvider.h"
#include "Tarvik/ModerationService.h"
#include "Tarvik/PluginManager.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>

namespace CoordinatorBench {

class SilentLogger final : public Logging::LoggerProtocol {
public:
    void debug(const QString &, const Logging::LogError &, const Logging::Attributes &) override {}
    void info(const QString &, const Logging::LogError &, const Logging::Attributes &) override {}
    void notice(const QString &, const Logging::LogError &, const Logging::Attributes &) override {}
    void warn(const QString &, const Logging::LogError &, const Logging::Attributes &) override {}
    void error(const QString &, const Logging::LogError &, const Logging::Attributes &) override {}
    void critical(const QString &, const Logging::LogError &, const Logging::Attributes &) override {}
};

class NoCache final : public Tarvik::ConversationCache {
public:
    QCoro::Task<QList<Tarvik::Conversation>> loadConversations() override {
        co_return QList<Tarvik::Conversation>{};
    }
    QCoro::Task<void> persist(Tarvik::Conversation) override { co_return; }
    QCoro::Task<void> deleteConversation(Tarvik::Conversation) override { co_return; }
    QCoro::Task<void> deleteAll() override { co_return; }
};

// A conversation of `messages` earlier messages that is on the backend already.
inline Tarvik::Conversation conversationWith(int messages) {
    Tarvik::Conversation conversation = BenchCorpus::chainConversation(messages);
    conversation.configuration = Tarvik::ConversationConfig{QStringLiteral("qrm-3.5"), QList<QString>{}};
    conversation.remoteId = QStringLiteral("remote-1");
    conversation.title = QStringLiteral("Lighthouses");
    return conversation;
}

struct Services {
    QTemporaryDir dir;
    Platform::ManualClock clock;
    std::shared_ptr<Settings::UserDefaultsSettings> settings;
    std::shared_ptr<API::API> api;
    Tarvik::ConversationCoordinator::Dependencies dependencies;
    std::shared_ptr<Tarvik::ConversationRepository> repository;
    Platform::EventStream<std::monostate> historySwitched;

    explicit Services(std::shared_ptr<API::StreamOpenerType> streams) {
        settings = std::make_shared<Settings::UserDefaultsSettings>(
            std::make_shared<Platform::KeyValueStore>(QStringLiteral("standard"), dir.path()), clock);
        Platform::DeploymentConfig deployment;
        deployment.backendOrigin = QUrl(QStringLiteral("https://backend.example"));
        API::ClientOptions options;
        options.logger = std::make_shared<SilentLogger>();
        // Every request other than the stream (moderation at the end) is refused at once.
        auto transport = std::make_shared<TestSupport::FakeRequestMaker>();
        transport->otherwise = TestSupport::FakeRequestMaker::response(404, QByteArrayLiteral("{}"));
        api = std::make_shared<API::API>(transport, std::move(streams),
                                         std::make_shared<TestSupport::FakeTokenProvider>(), std::nullopt,
                                         deployment, QStringLiteral("DEVICE-1"), options);
        Flagpole::FeatureFlagHooks hooks;
        hooks.track = [](const auto &, const auto &) {};
        hooks.reportEvaluation = [](const QString &, bool) {};
        hooks.log = Logging::Log(std::make_shared<SilentLogger>());
        const QString path = dir.path();
        hooks.openSuite = [path](const QString &name) {
            return std::make_shared<Platform::KeyValueStore>(name, path);
        };
        dependencies.api = api;
        dependencies.modelsProvider = std::make_shared<Tarvik::ModelsProvider>(api);
        dependencies.moderationService = std::make_shared<Tarvik::ModerationService>(api);
        dependencies.pluginManager =
            std::make_shared<Tarvik::PluginManager>(api, dependencies.modelsProvider, nullptr);
        dependencies.remoteFeatureFlagManager = std::make_shared<Flagpole::RemoteFeatureFlagManager>(
            std::make_shared<Flagpole::RemoteFeatureFlagService>(nullptr, hooks), hooks);
        dependencies.settings = settings;
        dependencies.track = [](const auto &, const auto &) {};
        dependencies.logger = std::make_shared<SilentLogger>();
        repository = std::make_shared<Tarvik::ConversationRepository>(
            std::make_shared<Tarvik::ConversationService>(api), std::make_shared<NoCache>(),
            [] { return true; }, historySwitched.publisher(), [] { return false; });
    }

    std::shared_ptr<Tarvik::ConversationCoordinator> coordinator(int earlierMessages) const {
        return std::make_shared<Tarvik::ConversationCoordinator>(conversationWith(earlierMessages),
                                                                 repository, dependencies);
    }
};

// Lets the follow-up work of a reply (deliveries, the moderation request, the store) finish.
inline void settle() {
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents();
}

struct Run {
    QEventLoop loop;
    bool done = false;
};

inline QCoro::Task<void> submitAndQuit(std::shared_ptr<Tarvik::ConversationCoordinator> coordinator,
                                       Run *run) {
    co_await coordinator->singleShotSubmit(QStringLiteral("Tell me about lighthouses."));
    run->done = true;
    run->loop.quit();
}

// Submits a message and returns once its reply has ended.
inline void submitAndWait(const std::shared_ptr<Tarvik::ConversationCoordinator> &coordinator) {
    Run run;
    auto task = submitAndQuit(coordinator, &run);
    if (!run.done)
        run.loop.exec();
}

} // namespace CoordinatorBench
