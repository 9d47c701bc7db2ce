#pragma once
// A coordinator over the real backend client, services and repository, with the network scripted:
// streamed replies come from a script of data lines (held open where a test needs to act mid-reply),
// other requests are answered by their path (moderations with the verdicts set, then clean;
// suggestions from a list; anything else without a route of its own 404).
#include "API/API.h"
#include "API/ConversationStreamBodies.h"
#include "API/TransportError.h"
#include "InMemoryConversationCache.h"
#include "Platform/Config/DeploymentConfig.h"
#include "Settings/UserDefaultsSettings.h"
#include "Support/Await.h"
#include "Support/FakeRequestMaker.h"
#include "Support/FakeTokenProvider.h"
#include "Support/RecordingLogger.h"
#include "Support/TestMain.h"
#include "Tarvik/ConversationCoordinator.h"
#include "Tarvik/ModelsProvider.h"
#include "Tarvik/ModerationService.h"
#include "Tarvik/PluginManager.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <deque>

namespace TarvikTest {

// One scripted reply: the status and body lines it answers with, optionally held before a given line
// until the test opens the gate, or failing to open or after its lines. An accepted reply closes with
// "[DONE]" after its lines, as the backend's do, unless it fails after them or leaves that line out.
struct StreamScript {
    StreamScript() = default;
    StreamScript(std::optional<int> status, QList<QByteArray> chunks)
        : status(status)
        , chunks(std::move(chunks)) {}
    // An accepted reply of chunks that waits before chunk holdAt until its holdGate opens.
    static StreamScript heldAt(qsizetype holdAt, QList<QByteArray> chunks) {
        StreamScript script{200, std::move(chunks)};
        script.holdGate = Platform::Wakeup::make();
        script.holdAt = holdAt;
        return script;
    }

    std::optional<int> status = 200;
    QList<QByteArray> chunks;
    std::exception_ptr openFailure;
    std::exception_ptr readFailure;
    bool done = true;
    // While set, open() waits for it (a reply whose head has not arrived).
    std::shared_ptr<Platform::Wakeup> openGate;
    // While set, the body waits for it before chunk holdAt.
    std::shared_ptr<Platform::Wakeup> holdGate;
    qsizetype holdAt = -1;
};

class ScriptedStreamOpener final : public API::StreamOpenerType {
public:
    QList<API::Request> requests;
    std::deque<StreamScript> scripts;

    QCoro::Task<API::StreamedResponse> open(API::Request request, std::stop_token stop) override {
        requests.append(request);
        if (scripts.empty())
            throw std::logic_error("no scripted stream");
        auto script = std::make_shared<StreamScript>(std::move(scripts.front()));
        scripts.pop_front();
        if (const auto gate = script->openGate)
            co_await gate->wait(stop);
        if (script->openFailure)
            std::rethrow_exception(script->openFailure);
        co_return API::StreamedResponse{
            script->status, {{"Content-Type", "text/event-stream"}}, std::make_unique<Body>(script)};
    }

    // The JSON body of the stream request at index.
    QJsonObject sentBody(qsizetype index = 0) const {
        return QJsonDocument::fromJson(requests.at(index).body).object();
    }

private:
    class Body final : public API::ResponseBodyStream {
    public:
        explicit Body(std::shared_ptr<StreamScript> script)
            : script_(std::move(script)) {}
        QCoro::Task<std::optional<QByteArray>> read(std::stop_token stop) override {
            const auto script = script_;
            if (next_ == script->holdAt && script->holdGate)
                co_await script->holdGate->wait(stop);
            if (next_ < script->chunks.size())
                co_return script->chunks.at(next_++);
            if (script->readFailure)
                std::rethrow_exception(script->readFailure);
            const bool accepted = script->status && *script->status >= 200 && *script->status <= 299;
            if (accepted && script->done && !std::exchange(doneSent_, true))
                co_return QByteArrayLiteral("data: [DONE]\n\n");
            co_return std::nullopt;
        }

    private:
        std::shared_ptr<StreamScript> script_;
        qsizetype next_ = 0;
        bool doneSent_ = false;
    };
};

// A data line of the stream: one response for a message with id, role and text.
inline QByteArray line(const QString &conversationId, const QString &messageId, const QString &role,
                       const QString &text, std::optional<double> createTime = 1700000000.5) {
    QJsonObject message{{"id", messageId},
                        {"author", QJsonObject{{"role", role}}},
                        {"content", QJsonObject{{"content_type", "text"}, {"parts", QJsonArray{text}}}}};
    if (createTime)
        message.insert("create_time", *createTime);
    const QJsonObject response{
        {"conversation_id", conversationId}, {"message", message}, {"error", QJsonValue()}};
    return "data: " + QJsonDocument(response).toJson(QJsonDocument::Compact) + "\n\n";
}

inline QByteArray messageLessLine(const QString &conversationId, std::optional<QString> error) {
    QJsonObject response{{"conversation_id", conversationId}};
    response.insert("error", error ? QJsonValue(*error) : QJsonValue());
    return "data: " + QJsonDocument(response).toJson(QJsonDocument::Compact) + "\n\n";
}

// An assistant reply growing over n lines: "w1", "w1 w2", ...
inline QList<QByteArray> growingReply(const QString &conversationId, const QString &messageId, int n) {
    QList<QByteArray> lines;
    QString text;
    for (int i = 1; i <= n; ++i) {
        text += (i > 1 ? QStringLiteral(" w") : QStringLiteral("w")) + QString::number(i);
        lines.append(line(conversationId, messageId, QStringLiteral("assistant"), text));
    }
    return lines;
}

using TestSupport::runUntil;

// Lets every posted call run (deliveries, deferred rebuilds and stores) and the moderation bodies
// still decoding on a worker arrive.
using TestSupport::drainEvents;

struct TrackedEvent {
    QString name;
    std::optional<Analytics::AnalyticsProperties> properties;
};

class CoordinatorFixture {
public:
    QTemporaryDir dir;
    Platform::ManualClock clock;
    std::shared_ptr<Settings::UserDefaultsSettings> settings;
    std::shared_ptr<TestSupport::FakeRequestMaker> transport =
        std::make_shared<TestSupport::FakeRequestMaker>();
    // The answers to the moderations in order; clean ones once they are used up.
    std::shared_ptr<std::deque<QJsonObject>> moderationVerdicts = std::make_shared<std::deque<QJsonObject>>();
    const QStringList suggestions{QStringLiteral("Tell me more"), QStringLiteral("Why?")};
    std::shared_ptr<ScriptedStreamOpener> streams = std::make_shared<ScriptedStreamOpener>();
    std::shared_ptr<TestSupport::FakeTokenProvider> tokens =
        std::make_shared<TestSupport::FakeTokenProvider>();
    std::shared_ptr<API::API> api;
    std::shared_ptr<Tarvik::ModelsProvider> modelsProvider;
    std::shared_ptr<Tarvik::PluginManager> pluginManager;
    std::shared_ptr<Flagpole::RemoteFeatureFlagManager> flags;
    std::shared_ptr<InMemoryConversationCache> cache = std::make_shared<InMemoryConversationCache>();
    std::shared_ptr<Tarvik::ConversationRepository> repository;
    std::shared_ptr<TestSupport::RecordingLogger> logger = std::make_shared<TestSupport::RecordingLogger>();
    std::shared_ptr<QList<TrackedEvent>> events = std::make_shared<QList<TrackedEvent>>();
    // The repository follows this instead of the settings, so that a test may turn history off for
    // a request without the repository clearing its files.
    Platform::EventStream<std::monostate> historySwitched;

    CoordinatorFixture() {
        using TestSupport::FakeRequestMaker;
        transport->route(
            QStringLiteral("/moderations"),
            [verdicts = moderationVerdicts](const API::Request &) -> FakeRequestMaker::Answer {
                QJsonObject verdict{{"flagged", false}, {"blocked", false}, {"moderation_id", "mod-1"}};
                if (!verdicts->empty()) {
                    verdict = verdicts->front();
                    verdicts->pop_front();
                }
                return FakeRequestMaker::response(200, QJsonDocument(verdict).toJson());
            });
        transport->route(
            QStringLiteral("/generate_suggestions"),
            QJsonDocument(QJsonObject{{"suggestions", QJsonArray::fromStringList(suggestions)}}).toJson());
        transport->otherwise = FakeRequestMaker::response(404, QByteArrayLiteral("{}"));
        auto suite = std::make_shared<Platform::KeyValueStore>(QStringLiteral("standard"), dir.path());
        settings = std::make_shared<Settings::UserDefaultsSettings>(suite, clock);
        Platform::DeploymentConfig deployment;
        deployment.backendOrigin = QUrl(QStringLiteral("https://backend.example"));
        api = std::make_shared<API::API>(transport, streams, tokens, std::nullopt, deployment,
                                         QStringLiteral("DEVICE-1"));
        modelsProvider = std::make_shared<Tarvik::ModelsProvider>(api);
        pluginManager = std::make_shared<Tarvik::PluginManager>(api, modelsProvider, nullptr);
        Flagpole::FeatureFlagHooks hooks;
        hooks.track = [](const auto &, const auto &) {};
        hooks.reportEvaluation = [](const QString &, bool) {};
        hooks.log = Logging::Log(std::make_shared<TestSupport::RecordingLogger>());
        const QString path = dir.path();
        hooks.openSuite = [path](const QString &name) {
            return std::make_shared<Platform::KeyValueStore>(name, path);
        };
        flags = std::make_shared<Flagpole::RemoteFeatureFlagManager>(
            std::make_shared<Flagpole::RemoteFeatureFlagService>(nullptr, hooks), hooks);
        repository = std::make_shared<Tarvik::ConversationRepository>(
            std::make_shared<Tarvik::ConversationService>(api), cache,
            [this] { return settings->historyEnabled(); }, historySwitched.publisher(), [] { return false; });
    }

    Tarvik::ConversationCoordinator::Dependencies dependencies() const {
        Tarvik::ConversationCoordinator::Dependencies d;
        d.api = api;
        d.modelsProvider = modelsProvider;
        d.moderationService = std::make_shared<Tarvik::ModerationService>(api);
        d.pluginManager = pluginManager;
        d.remoteFeatureFlagManager = flags;
        d.settings = settings;
        d.logger = logger;
        d.track = [events = events](const Analytics::AnalyticsEvent &event,
                                    const std::optional<Analytics::AnalyticsProperties> &properties) {
            events->append({event.name(), properties});
        };
        return d;
    }

    std::shared_ptr<Tarvik::ConversationCoordinator> coordinator(Tarvik::Conversation conversation) const {
        return std::make_shared<Tarvik::ConversationCoordinator>(std::move(conversation), repository,
                                                                 dependencies());
    }

    QStringList eventNames() const {
        QStringList names;
        for (const auto &event : *events)
            names << event.name;
        return names;
    }

    void setFlag(Flagpole::RemoteFeatureFlagKey key, bool on) { flags->setLocalOverride(on, key); }
};

// Submits prompt with a reply of the given lines and waits until the conversation is ready again.
inline void reply(CoordinatorFixture &f, Tarvik::ConversationCoordinator &coordinator, const QString &prompt,
                  QList<QByteArray> lines) {
    f.streams->scripts.push_back(StreamScript{200, std::move(lines)});
    TestSupport::awaitTask(coordinator.singleShotSubmit(prompt));
    drainEvents();
}

// A conversation made on the device: only the root with the empty system message.
inline Tarvik::Conversation newConversation(const QString &id = QStringLiteral("C-1")) {
    return Tarvik::Conversation(id, Tarvik::ConversationConfig{QStringLiteral("qrm-3.5"), QList<QString>{}});
}

// Every published value of a coordinator, in order.
template <typename T>
struct Recorder {
    std::shared_ptr<QList<T>> values = std::make_shared<QList<T>>();
    Platform::Subscription subscription;
    explicit Recorder(const Platform::Publisher<T> &publisher) {
        subscription = publisher.subscribe(std::weak_ptr<void>(values),
                                           [values = values](const T &v) { values->append(v); });
    }
};

} // namespace TarvikTest
