// A reply streamed by the emulated backend through the real client into a coordinator: the whole
// reply in the tree with the conversation stored and followed up, a stop mid-reply that ends the
// stream and keeps the partial reply, a reply cut short that keeps what arrived and shows the error,
// a refused stream shown with the backend's text, and messages behind a backend that redirects
// every request.
#include "API/EmulatorClient.h"
#include "InMemoryConversationCache.h"
#include "Support/RecordingLogger.h"
#include "Support/TestMain.h"
#include "Tarvik/ConversationCoordinator.h"
#include "Tarvik/ModelsProvider.h"
#include "Tarvik/ModerationService.h"
#include "Tarvik/PluginManager.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace Tarvik;
using namespace APITestSupport;
using TestSupport::awaitTask;

using TestSupport::runUntil;

class ConversationCoordinatorEmulatorTest : public QObject {
    Q_OBJECT

    EmulatorClient emulator_;
    QTemporaryDir dir_;
    std::shared_ptr<API::API> api_;
    std::shared_ptr<TarvikTest::InMemoryConversationCache> cache_;
    std::shared_ptr<ConversationRepository> repository_;
    std::shared_ptr<Flagpole::RemoteFeatureFlagManager> flags_;
    std::shared_ptr<ModelsProvider> models_;
    std::shared_ptr<PluginManager> plugins_;
    Platform::EventStream<std::monostate> historySwitched_;

    std::shared_ptr<ConversationCoordinator>
    makeCoordinator(std::shared_ptr<Logging::LoggerProtocol> logger = nullptr) {
        ConversationCoordinator::Dependencies d;
        d.api = api_;
        d.modelsProvider = models_;
        d.moderationService = std::make_shared<ModerationService>(api_);
        d.pluginManager = plugins_;
        d.remoteFeatureFlagManager = flags_;
        d.settings = emulator_.settings;
        d.track = [](const auto &, const auto &) {};
        d.logger = std::move(logger);
        Conversation conversation(QStringLiteral("C-1"),
                                  ConversationConfig{QStringLiteral("qrm-3.5"), QList<QString>{}});
        return std::make_shared<ConversationCoordinator>(conversation, repository_, d);
    }

private slots:
    void init() {
        emulator_.start();
        api_ = emulator_.client();
        cache_ = std::make_shared<TarvikTest::InMemoryConversationCache>();
        repository_ = std::make_shared<ConversationRepository>(
            std::make_shared<ConversationService>(api_), cache_, [] { return true; },
            historySwitched_.publisher(), [] { return false; });
        Flagpole::FeatureFlagHooks hooks;
        hooks.track = [](const auto &, const auto &) {};
        hooks.reportEvaluation = [](const QString &, bool) {};
        const QString path = dir_.path();
        hooks.openSuite = [path](const QString &name) {
            return std::make_shared<Platform::KeyValueStore>(name, path);
        };
        flags_ = std::make_shared<Flagpole::RemoteFeatureFlagManager>(
            std::make_shared<Flagpole::RemoteFeatureFlagService>(nullptr, hooks), hooks);
        flags_->setLocalOverride(true, Flagpole::RemoteFeatureFlagKey::promptSuggestions);
        models_ = std::make_shared<ModelsProvider>(api_);
        plugins_ = std::make_shared<PluginManager>(api_, models_, nullptr);
    }
    void cleanup() {
        plugins_.reset();
        models_.reset();
        repository_.reset();
        api_.reset();
        emulator_.stop();
    }

    void aReplyStreamsIntoTheTreeAndIsFollowedUp() {
        const QString text = QStringLiteral("The tallest lighthouse stands in Jeddah, at 133 metres.");
        emulator_.server->queueReply(text);
        auto coordinator = makeCoordinator();
        awaitTask(coordinator->singleShotSubmit(QStringLiteral("Which lighthouse is the tallest?")));
        runUntil([&] { return coordinator->suggestions().size() == 2; });

        QCOMPARE(coordinator->state(), ConversationState::ready());
        const auto messages = coordinator->messages();
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages.last().text(), text);
        QVERIFY(messages.last().isComplete);
        QVERIFY(coordinator->conversation().remoteId.has_value());
        QCOMPARE(coordinator->titleState(), TitleState::empty());
        // The user's message and the reply were moderated; the new conversation is stored.
        QCOMPARE(emulator_.server->requests(QStringLiteral("moderation")).size(), 2);
        runUntil([&] { return cache_->stored.contains("C-1"); });
        QCOMPARE(cache_->stored.constFind("C-1")->remoteId, coordinator->conversation().remoteId);
    }

    void aStopMidReplyClosesTheStreamAndKeepsThePartialReply() {
        emulator_.server->updateKnobs([](Emulator::Knobs &knobs) {
            knobs.stream.paceMs = 30;
            knobs.stream.chunkChars = 4;
        });
        emulator_.server->queueReply(
            QStringLiteral("A rather long reply that takes its time to arrive in full."));
        auto coordinator = makeCoordinator();
        awaitTask(coordinator->submit(QStringLiteral("Take your time")));
        runUntil([&] { return coordinator->state().kind() == ConversationState::Kind::receivingResponse; });
        coordinator->cancel();
        runUntil([&] { return coordinator->state().kind() == ConversationState::Kind::ready; });

        const QString partial = coordinator->messages().last().text();
        QVERIFY(!partial.isEmpty());
        QVERIFY(partial.size() < 40);
        QVERIFY(coordinator->messages().last().isComplete);
        // The emulator paces the reply in real time and nothing says it stopped sending: waiting
        // longer than the rest of the reply would take shows that nothing more arrives.
        QTest::qWait(800);
        QCOMPARE(coordinator->messages().last().text(), partial);
        QCOMPARE(coordinator->state(), ConversationState::ready());
    }

    // A reply cut short, whether the transport notices the cut or only the closing "[DONE]" is
    // missing, keeps what arrived and shows the error.
    void aCutReplyKeepsWhatArrivedAndShowsTheError_data() {
        QTest::addColumn<bool>("dropped");
        QTest::newRow("connection dropped after one event") << true;
        QTest::newRow("every event, without [DONE]") << false;
    }
    void aCutReplyKeepsWhatArrivedAndShowsTheError() {
        QFETCH(bool, dropped);
        const QString text = QStringLiteral("A lighthouse keeper trimmed the wick every evening at dusk.");
        if (dropped)
            emulator_.server->setFault(QStringLiteral("stream"),
                                       fault([](Emulator::Fault &f) { f.dropAfterEvents = 1; }));
        else
            emulator_.server->updateKnobs([](Emulator::Knobs &knobs) { knobs.stream.done = false; });
        emulator_.server->queueReply(text);
        auto coordinator = makeCoordinator();
        awaitTask(coordinator->singleShotSubmit(QStringLiteral("Tell me about lighthouse keepers")));
        runUntil([&] { return coordinator->state().kind() == ConversationState::Kind::erroredOut; });

        QCOMPARE(coordinator->state(), ConversationState::erroredOut(ConversationCoordinatorError(
                                           ConversationCoordinatorError::Kind::unknown, std::nullopt)));
        const QString kept = coordinator->messages().last().text();
        QVERIFY(!kept.isEmpty());
        QVERIFY(text.startsWith(kept));
        QCOMPARE(kept == text, !dropped);
    }

    void aRefusedStreamShowsTheBackendsText_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::newRow("429, message in an object")
            << 429 << QByteArray(R"({"detail": {"message": "Too many requests", "code": "rate_limited"}})")
            << "Too many requests";
        // Qt reports a 400 apart from the other statuses; it is still the backend's answer.
        QTest::newRow("400, plain detail")
            << 400 << QByteArray(R"({"detail": "Model not found: qrm-9"})") << "Model not found: qrm-9";
    }
    void aRefusedStreamShowsTheBackendsText() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        emulator_.server->setFault(QStringLiteral("stream"), fault([&](Emulator::Fault &f) {
                                       f.status = status;
                                       f.body = body;
                                   }));
        auto coordinator = makeCoordinator();
        awaitTask(coordinator->singleShotSubmit(QStringLiteral("Hello")));
        QCOMPARE(coordinator->state(), ConversationState::erroredOut(ConversationCoordinatorError(
                                           ConversationCoordinatorError::Kind::httpError, text)));
    }

    // Every request, the message's own and its follow-ups alike, is first sent back to the same
    // URL with a 307, so each body goes out twice. Re-sent by Qt within one reply, a message or its
    // moderation now and then failed after the backend had taken it (about one request in ten, less
    // under the sanitizers); 30 messages, each with two moderations, nearly always meet that.
    void messagesBehindARedirectEachReachTheBackendOnce() {
        emulator_.server->setFault(QStringLiteral("*"), fault([](Emulator::Fault &f) { f.redirect = 307; }));
        const auto logger = std::make_shared<TestSupport::RecordingLogger>();
        auto coordinator = makeCoordinator(logger);
        const int count = 30;
        QStringList prompts;
        for (int i = 1; i <= count; ++i) {
            prompts.append(QStringLiteral("Lighthouse number %1: how tall is it?").arg(i));
            awaitTask(coordinator->singleShotSubmit(prompts.last()));
            QCOMPARE(coordinator->state(), ConversationState::ready());
            QCOMPARE(coordinator->messages().size(), 2 * i);
        }
        // The message and the reply of each are moderated, each request redirected once.
        QVERIFY(runUntil(
            [&] { return emulator_.server->requests(QStringLiteral("moderation")).size() >= 4 * count; }));
        QCOMPARE(logger->lines().filter(QStringLiteral("error: ")), QStringList());

        QStringList stored;
        const QJsonArray conversations = emulator_.server->state().value("conversations").toArray();
        QCOMPARE(conversations.size(), 1);
        for (const QJsonValue &node : conversations.first().toObject().value("mapping").toObject()) {
            const QJsonObject message = node.toObject().value("message").toObject();
            if (message.value("author").toObject().value("role").toString() == u"user")
                stored.append(
                    message.value("content").toObject().value("parts").toArray().first().toString());
        }
        stored.sort(Qt::CaseSensitive);
        prompts.sort(Qt::CaseSensitive);
        QCOMPARE(stored, prompts);
    }
};

VANTREL_TEST_CLASS(ConversationCoordinatorEmulatorTest)
#include "ConversationCoordinatorEmulatorTest.moc"
