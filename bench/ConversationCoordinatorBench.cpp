// Cost of a streamed reply in the coordinator: a 32 KB reply arriving in 2,000 events (each carrying
// the whole message so far, as the backend writes them) into a conversation with a number of earlier
// messages, from the submit to the end of the reply, through the real client over a transport that
// serves the events from memory. Every event replaces the reply node's content and is one change of
// the coordinator, which builds only the message that grew and shares the rest with the list before:
// what the figures must show is that an event costs about the same after 10, 500 or 5,000 earlier
// messages (nothing walks, decodes or copies the messages that did not change).
//
// streamReply/<earlier messages>/<events>: CPU time of the process for the whole reply, with
// per_event_us the same divided by the events. Building the conversation and the events is not timed.
#include "API/API.h"
#include "ConversationCorpus.h"
#include "Flagpole/FeatureFlagRegistrations.h"
#include "Logging/Log.h"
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
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>

#include <time.h>

using namespace Tarvik;

namespace {

constexpr qsizetype replyBytes = 32 * 1024;

std::chrono::nanoseconds processCpuTime() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

class SilentLogger final : public Logging::LoggerProtocol {
public:
    void debug(const QString &, const Logging::LogError &, const Logging::Attributes &) override {}
    void info(const QString &, const Logging::LogError &, const Logging::Attributes &) override {}
    void notice(const QString &, const Logging::LogError &, const Logging::Attributes &) override {}
    void warn(const QString &, const Logging::LogError &, const Logging::Attributes &) override {}
    void error(const QString &, const Logging::LogError &, const Logging::Attributes &) override {}
    void critical(const QString &, const Logging::LogError &, const Logging::Attributes &) override {}
};

// Serves the prepared event lines, one read each.
class MemoryStreams final : public API::StreamOpenerType {
public:
    std::shared_ptr<const QList<QByteArray>> lines;

    QCoro::Task<API::StreamedResponse> open(API::Request, std::stop_token) override {
        co_return API::StreamedResponse{
            200, {{"Content-Type", "text/event-stream"}}, std::make_unique<Body>(lines)};
    }

private:
    class Body final : public API::ResponseBodyStream {
    public:
        explicit Body(std::shared_ptr<const QList<QByteArray>> lines)
            : lines_(std::move(lines)) {}
        QCoro::Task<std::optional<QByteArray>> read(std::stop_token) override {
            std::optional<QByteArray> line;
            if (next_ < lines_->size())
                line = lines_->at(next_++);
            co_return line;
        }

    private:
        std::shared_ptr<const QList<QByteArray>> lines_;
        qsizetype next_ = 0;
    };
};

class NoCache final : public ConversationCache {
public:
    QCoro::Task<QList<Conversation>> loadConversations() override { co_return QList<Conversation>{}; }
    QCoro::Task<void> persist(Conversation) override { co_return; }
    QCoro::Task<void> deleteConversation(Conversation) override { co_return; }
    QCoro::Task<void> deleteAll() override { co_return; }
};

QString replyText() {
    static const QStringList words{QStringLiteral("lighthouse"), QStringLiteral("keeper"),
                                   QStringLiteral("the"),        QStringLiteral("beacon"),
                                   QStringLiteral("café"),       QStringLiteral("reef"),
                                   QStringLiteral("**tide**"),   QStringLiteral("of")};
    QString text;
    for (int i = 0; text.size() < replyBytes; ++i)
        text +=
            words[(i * 7) % words.size()] + (i % 13 == 12 ? QStringLiteral(".\n\n") : QStringLiteral(" "));
    text.truncate(replyBytes);
    return text;
}

std::shared_ptr<const QList<QByteArray>> replyEvents(int events) {
    const QString text = replyText();
    auto lines = std::make_shared<QList<QByteArray>>();
    for (int i = 1; i <= events; ++i) {
        const QJsonObject message{
            {"id", "reply-1"},
            {"author", QJsonObject{{"role", "assistant"}}},
            {"create_time", 1702486800.5},
            {"content", QJsonObject{{"content_type", "text"},
                                    {"parts", QJsonArray{text.left(text.size() * i / events)}}}},
            {"metadata", QJsonObject{{"model_slug", "qrm-3.5"}}},
            {"recipient", "all"}};
        const QJsonObject response{
            {"conversation_id", "remote-1"}, {"message", message}, {"error", QJsonValue()}};
        lines->append("data: " + QJsonDocument(response).toJson(QJsonDocument::Compact) + "\n\n");
    }
    lines->append("data: [DONE]\n\n");
    return lines;
}

// The earlier messages of a conversation that is on the backend already.
Conversation conversationWith(int messages) {
    Conversation conversation = BenchCorpus::chainConversation(messages);
    conversation.configuration = ConversationConfig{QStringLiteral("qrm-3.5"), QList<QString>{}};
    conversation.remoteId = QStringLiteral("remote-1");
    conversation.title = QStringLiteral("Lighthouses");
    return conversation;
}

struct Services {
    QTemporaryDir dir;
    Platform::ManualClock clock;
    std::shared_ptr<Settings::UserDefaultsSettings> settings;
    std::shared_ptr<MemoryStreams> streams = std::make_shared<MemoryStreams>();
    std::shared_ptr<API::API> api;
    ConversationCoordinator::Dependencies dependencies;
    std::shared_ptr<ConversationRepository> repository;
    Platform::EventStream<std::monostate> historySwitched;

    Services() {
        settings = std::make_shared<Settings::UserDefaultsSettings>(
            std::make_shared<Platform::KeyValueStore>(QStringLiteral("standard"), dir.path()), clock);
        Platform::DeploymentConfig deployment;
        deployment.backendOrigin = QUrl(QStringLiteral("https://backend.example"));
        API::ClientOptions options;
        options.logger = std::make_shared<SilentLogger>();
        // Every request other than the stream (moderation at the end) is refused at once.
        auto transport = std::make_shared<TestSupport::FakeRequestMaker>();
        transport->otherwise = TestSupport::FakeRequestMaker::response(404, QByteArrayLiteral("{}"));
        api =
            std::make_shared<API::API>(transport, streams, std::make_shared<TestSupport::FakeTokenProvider>(),
                                       std::nullopt, deployment, QStringLiteral("DEVICE-1"), options);
        Flagpole::FeatureFlagHooks hooks;
        hooks.track = [](const auto &, const auto &) {};
        hooks.reportEvaluation = [](const QString &, bool) {};
        hooks.log = Logging::Log(std::make_shared<SilentLogger>());
        const QString path = dir.path();
        hooks.openSuite = [path](const QString &name) {
            return std::make_shared<Platform::KeyValueStore>(name, path);
        };
        dependencies.api = api;
        dependencies.modelsProvider = std::make_shared<ModelsProvider>(api);
        dependencies.moderationService = std::make_shared<ModerationService>(api);
        dependencies.pluginManager =
            std::make_shared<PluginManager>(api, dependencies.modelsProvider, nullptr);
        dependencies.remoteFeatureFlagManager = std::make_shared<Flagpole::RemoteFeatureFlagManager>(
            std::make_shared<Flagpole::RemoteFeatureFlagService>(nullptr, hooks), hooks);
        dependencies.settings = settings;
        dependencies.track = [](const auto &, const auto &) {};
        dependencies.logger = std::make_shared<SilentLogger>();
        repository = std::make_shared<ConversationRepository>(
            std::make_shared<ConversationService>(api), std::make_shared<NoCache>(), [] { return true; },
            historySwitched.publisher(), [] { return false; });
    }
};

struct Run {
    QEventLoop loop;
    bool done = false;
};

QCoro::Task<void> submitAndQuit(std::shared_ptr<ConversationCoordinator> coordinator, Run *run) {
    co_await coordinator->singleShotSubmit(QStringLiteral("Tell me about lighthouses."));
    run->done = true;
    run->loop.quit();
}

// Lets the follow-up work of a reply (deliveries, the moderation request, the store) finish.
void settle() {
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents();
}

void streamReply(benchmark::State &state) {
    const int earlier = int(state.range(0));
    const int events = int(state.range(1));
    Services services;
    services.streams->lines = replyEvents(events);
    double totalSeconds = 0;
    for (auto _ : state) {
        auto coordinator = std::make_shared<ConversationCoordinator>(
            conversationWith(earlier), services.repository, services.dependencies);
        settle();
        Run run;
        const auto start = processCpuTime();
        auto task = submitAndQuit(coordinator, &run);
        if (!run.done)
            run.loop.exec();
        const double seconds = std::chrono::duration<double>(processCpuTime() - start).count();
        state.SetIterationTime(seconds);
        totalSeconds += seconds;
        if (coordinator->messages().last().text().size() != replyBytes)
            state.SkipWithError("the reply did not arrive whole");
        settle();
    }
    state.counters["per_event_us"] =
        benchmark::Counter(totalSeconds * 1e6 / events, benchmark::Counter::kAvgIterations);
}

BENCHMARK(streamReply)
    ->Args({10, 2000})
    ->Args({500, 2000})
    ->Args({5000, 2000})
    ->Args({10, 50})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    Logging::Log::setupLogging(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
