// A conversation's title through its coordinator: what is sent to generate or rename it, the title
// states on the way, what is stored, and how a generation and a rename that overlap, or a cancel,
// settle. Requests are held until the test answers them.
#include "RepositoryFixture.h"
#include "ScriptedClient.h"
#include "Support/Await.h"
#include "Support/RecordingLogger.h"
#include "Support/TestMain.h"
#include "Tarvik/ConversationCoordinator.h"
#include "Tarvik/PluginManager.h"
#include "TreeFixtures.h"

#include <QTest>

using namespace Tarvik;
using TestSupport::awaitTask;

namespace {

const QString remoteId = QStringLiteral("remote-1");
const QString leafMessageId = QStringLiteral("message-2");

// Root and one user message, on the backend under remoteId; the leaf node's id differs from the id
// of the message it holds. One message only, so the coordinator's own rebuilds store nothing.
Conversation storedConversation(std::optional<QString> title) {
    Conversation conversation(QStringLiteral("LOCAL-1"), ConversationConfig::defaultConfig());
    conversation.remoteId = remoteId;
    conversation.title = std::move(title);
    const auto leaf = TarvikTest::node(QStringLiteral("NODE-2"), TarvikTest::user(leafMessageId, "hello"));
    conversation.tree()->rootNode()->add(leaf);
    conversation.currentLeafNodeId = leaf->id();
    return conversation;
}

} // namespace

class ConversationCoordinatorTitleTest : public QObject {
    Q_OBJECT

    std::shared_ptr<TestSupport::FakeRequestMaker> transport_;
    std::unique_ptr<TarvikTest::ScriptedClient> client_;
    std::unique_ptr<TarvikTest::Fixture> store_;
    std::shared_ptr<TestSupport::RecordingLogger> logger_;
    std::shared_ptr<ConversationCoordinator> coordinator_;

    void makeCoordinator(Conversation conversation) {
        ConversationCoordinator::Dependencies dependencies;
        dependencies.api = client_->api;
        dependencies.modelsProvider = std::make_shared<ModelsProvider>(client_->api);
        dependencies.pluginManager =
            std::make_shared<PluginManager>(client_->api, dependencies.modelsProvider, nullptr);
        dependencies.logger = logger_;
        // The fixture owns the repository; the coordinator only borrows it.
        const std::shared_ptr<ConversationRepository> repository(std::shared_ptr<void>(),
                                                                 &store_->repository);
        coordinator_ =
            std::make_shared<ConversationCoordinator>(std::move(conversation), repository, dependencies);
        // The first deliveries of the models and plug-ins rebuild the messages, which re-derives the
        // title state; let them pass so that each test sees only what its title task does.
        settle();
    }

    static void settle() {
        for (int round = 0; round < 5; ++round)
            QCoreApplication::sendPostedEvents();
    }

    QStringList stored() const { return store_->cache->calls.filter(QStringLiteral("persist:")); }
    QStringList errorLines() const { return logger_->lines().filter(QStringLiteral("error: ")); }

private slots:
    void init() {
        client_ = std::make_unique<TarvikTest::ScriptedClient>();
        transport_ = client_->transport;
        transport_->holdRequestsTo();
        store_ = std::make_unique<TarvikTest::Fixture>(true);
        logger_ = std::make_shared<TestSupport::RecordingLogger>();
    }
    void cleanup() {
        coordinator_.reset();
        settle();
        store_.reset();
        client_.reset();
        transport_.reset();
    }

    void generatingNeedsAnUntitledConversationOnTheBackend_data() {
        QTest::addColumn<bool>("onBackend");
        QTest::addColumn<std::optional<QString>>("title");
        QTest::newRow("not on the backend") << false << std::optional<QString>();
        QTest::newRow("titled") << true << std::optional<QString>("Trip");
    }
    void generatingNeedsAnUntitledConversationOnTheBackend() {
        QFETCH(bool, onBackend);
        QFETCH(std::optional<QString>, title);
        Conversation conversation = storedConversation(title);
        if (!onBackend)
            conversation.remoteId.reset();
        makeCoordinator(conversation);
        const TitleState before = coordinator_->titleState();
        awaitTask(coordinator_->generateTitle());
        QVERIFY(transport_->held.isEmpty());
        QCOMPARE(coordinator_->titleState(), before);
    }

    // Spaces and tabs go from both ends, line breaks stay; the wire message id of the current leaf
    // is sent, not its node id. A generated title is stored.
    void aGeneratedTitleIsTrimmedAndStored_data() {
        QTest::addColumn<QString>("generated");
        QTest::addColumn<QString>("shown");
        QTest::newRow("spaces and tabs")
            << QStringLiteral(" \tTrip to Rome\u00a0 ") << QStringLiteral("Trip to Rome");
        QTest::newRow("only spaces") << QStringLiteral("   ") << QString();
        QTest::newRow("line break") << QStringLiteral("Trip\n ") << QStringLiteral("Trip\n");
    }
    void aGeneratedTitleIsTrimmedAndStored() {
        QFETCH(QString, generated);
        QFETCH(QString, shown);
        makeCoordinator(storedConversation(std::nullopt));
        QCOMPARE(coordinator_->titleState(), TitleState::empty());

        auto generation = coordinator_->generateTitle();
        QCOMPARE(coordinator_->titleState(), TitleState::generating());
        QCOMPARE(transport_->held.size(), 1);
        const API::Request &sent = transport_->held[0]->request;
        QVERIFY(sent.url.path().endsWith(QStringLiteral("/conversation/gen_title/") + remoteId));
        QCOMPARE(QJsonDocument::fromJson(sent.body).object().value("message_id").toString(), leafMessageId);
        // Asking again while it generates sends nothing.
        awaitTask(coordinator_->generateTitle());
        QCOMPARE(transport_->held.size(), 1);

        const QJsonObject answer{{"title", generated}};
        transport_->answerHeld(0, QJsonDocument(answer).toJson());
        awaitTask(std::move(generation));
        QCOMPARE(coordinator_->titleState(), TitleState::titled(shown));
        QCOMPARE(coordinator_->conversation().title, std::optional<QString>(shown));
        QCOMPARE(stored(), QStringList{"persist:LOCAL-1"});
        QVERIFY(errorLines().isEmpty());
    }

    void aFailedGenerationLeavesItUntitled_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("refused") << 500 << QByteArray(R"({"detail": "down"})");
        QTest::newRow("no title") << 200 << QByteArray(R"({"message": "nothing to name"})");
    }
    void aFailedGenerationLeavesItUntitled() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        makeCoordinator(storedConversation(QStringLiteral("New chat")));
        QCOMPARE(coordinator_->titleState(), TitleState::empty());
        auto generation = coordinator_->generateTitle();
        transport_->answerHeld(0, body, status);
        awaitTask(std::move(generation));
        QCOMPARE(coordinator_->titleState(), TitleState::empty());
        QCOMPARE(coordinator_->conversation().title, std::nullopt);
        QVERIFY(stored().isEmpty());
        QCOMPARE(errorLines(), QStringList{"error: Conversation title generation failed"});
    }

    // The new title is sent as given (spaces included), shown while the backend confirms it and kept
    // only once it has.
    void aConfirmedRenameIsShownAndStored() {
        makeCoordinator(storedConversation(QStringLiteral("Old")));
        auto rename = coordinator_->update(QStringLiteral(" New "));
        QCOMPARE(coordinator_->titleState(), TitleState::updating(QStringLiteral(" New ")));
        QCOMPARE(coordinator_->conversation().title, std::optional<QString>("Old"));
        QCOMPARE(transport_->held.size(), 1);
        const API::Request &sent = transport_->held[0]->request;
        QCOMPARE(sent.method, QByteArray("PATCH"));
        QVERIFY(sent.url.path().endsWith(QStringLiteral("/conversation/") + remoteId));
        QCOMPARE(QJsonDocument::fromJson(sent.body).object().value("title").toString(),
                 QStringLiteral(" New "));
        // Neither a second rename while this one runs nor an empty title sends anything.
        awaitTask(coordinator_->update(QStringLiteral("Other")));
        awaitTask(coordinator_->update(QString()));
        QCOMPARE(transport_->held.size(), 1);

        transport_->answerHeld(0, R"({"success": true})");
        awaitTask(std::move(rename));
        QCOMPARE(coordinator_->titleState(), TitleState::titled(QStringLiteral(" New ")));
        QCOMPARE(coordinator_->conversation().title, std::optional<QString>(" New "));
        QCOMPARE(stored(), QStringList{"persist:LOCAL-1"});
    }

    void aRenameTheBackendDoesNotConfirmRestoresTheTitle_data() {
        QTest::addColumn<std::optional<QString>>("title");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<TitleState>("restored");
        const std::optional<QString> old("Old");
        QTest::newRow("success false")
            << old << 200 << QByteArray(R"({"success": false})") << TitleState::titled("Old");
        QTest::newRow("no success") << old << 200 << QByteArray(R"({"detail": "x"})")
                                    << TitleState::titled("Old");
        QTest::newRow("refused") << old << 404 << QByteArray(R"({"detail": "gone"})")
                                 << TitleState::titled("Old");
        QTest::newRow("placeholder title")
            << std::optional<QString>("New chat") << 500 << QByteArray() << TitleState::empty();
    }
    void aRenameTheBackendDoesNotConfirmRestoresTheTitle() {
        QFETCH(std::optional<QString>, title);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(TitleState, restored);
        makeCoordinator(storedConversation(title));
        auto rename = coordinator_->update(QStringLiteral("New"));
        transport_->answerHeld(0, body, status);
        awaitTask(std::move(rename));
        QCOMPARE(coordinator_->titleState(), restored);
        const std::optional<QString> kept = restored.kind() == TitleState::Kind::titled
                                                ? std::optional<QString>(restored.title())
                                                : std::nullopt;
        QCOMPARE(coordinator_->conversation().title, kept);
        QVERIFY(stored().isEmpty());
        QCOMPARE(errorLines(), QStringList{"error: Conversation title update failed"});
    }

    // A rename cancels a running generation; the generation's end must not clear the title or
    // replace the rename's state, before or after the rename is confirmed.
    void aRenameWinsOverTheGenerationItCancels() {
        makeCoordinator(storedConversation(std::nullopt));
        auto generation = coordinator_->generateTitle();
        auto rename = coordinator_->update(QStringLiteral("Mine"));
        QCOMPARE(transport_->held.size(), 2);
        awaitTask(std::move(generation));
        QCOMPARE(coordinator_->titleState(), TitleState::updating(QStringLiteral("Mine")));
        QCOMPARE(errorLines(), QStringList()); // a cancellation is no failure

        transport_->answerHeld(1, R"({"success": true})");
        awaitTask(std::move(rename));
        QCOMPARE(coordinator_->titleState(), TitleState::titled(QStringLiteral("Mine")));
        QCOMPARE(coordinator_->conversation().title, std::optional<QString>("Mine"));
        QCOMPARE(stored(), QStringList{"persist:LOCAL-1"});
    }

    // cancel() leaves no title task behind: the stopped one settles the title as a failure would,
    // so a generation can start again and a rename shows the old title; nothing is logged.
    void aCancelledTitleTaskDoesNotLeaveItsStateBehind() {
        makeCoordinator(storedConversation(std::nullopt));
        auto generation = coordinator_->generateTitle();
        coordinator_->cancel();
        awaitTask(std::move(generation));
        QCOMPARE(coordinator_->titleState(), TitleState::empty());

        auto again = coordinator_->generateTitle();
        QCOMPARE(transport_->held.size(), 2);
        transport_->answerHeld(1, R"({"title": "Trip"})");
        awaitTask(std::move(again));
        QCOMPARE(coordinator_->titleState(), TitleState::titled(QStringLiteral("Trip")));

        auto rename = coordinator_->update(QStringLiteral("Mine"));
        coordinator_->cancel();
        awaitTask(std::move(rename));
        QCOMPARE(coordinator_->titleState(), TitleState::titled(QStringLiteral("Trip")));
        QCOMPARE(stored(), QStringList{"persist:LOCAL-1"}); // the generated title only
        QCOMPARE(errorLines(), QStringList());
    }
};

VANTREL_TEST_CLASS(ConversationCoordinatorTitleTest)
#include "ConversationCoordinatorTitleTest.moc"
