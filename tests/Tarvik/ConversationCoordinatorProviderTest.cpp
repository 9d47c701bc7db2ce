// The coordinator provider: one coordinator per conversation id until logout, the observers it builds
// and starts for each and stops at logout, and whether any conversation is streaming, also across a
// logout in the middle of a reply.
#include "Tarvik/ConversationCoordinatorProvider.h"
#include "ConversationCoordinatorFixture.h"
#include "Support/TestMain.h"

#include <QTest>

using namespace Tarvik;
using TarvikTest::drainEvents;
using TestSupport::awaitTask;

namespace {

class RecordingObserver final : public ConversationObserver {
public:
    RecordingObserver(QString name, std::shared_ptr<QStringList> log)
        : name_(std::move(name))
        , log_(std::move(log)) {}
    void start() override { log_->append(QStringLiteral("start ") + name_); }
    void stop() override { log_->append(QStringLiteral("stop ") + name_); }

private:
    QString name_;
    std::shared_ptr<QStringList> log_;
};

// Observers named after the builder's tag and their coordinator's conversation id.
ConversationCoordinatorProvider::ObserverBuilder recordingBuilder(const QString &tag,
                                                                  std::shared_ptr<QStringList> log) {
    return [tag, log](const std::shared_ptr<ConversationCoordinator> &coordinator) {
        const QString name = tag + QLatin1Char(' ') + coordinator->conversation().id;
        log->append(QStringLiteral("build ") + name);
        return std::make_unique<RecordingObserver>(name, log);
    };
}

// A reply whose response head has not arrived until the gate opens.
std::shared_ptr<Platform::Wakeup> heldReply(TarvikTest::CoordinatorFixture &fixture,
                                            TarvikTest::StreamScript script) {
    script.openGate = Platform::Wakeup::make();
    auto gate = script.openGate;
    fixture.streams->scripts.push_back(std::move(script));
    return gate;
}

} // namespace

class ConversationCoordinatorProviderTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TarvikTest::CoordinatorFixture> fixture_;
    std::unique_ptr<ConversationCoordinatorProvider> provider_;

private slots:
    void init() {
        fixture_ = std::make_unique<TarvikTest::CoordinatorFixture>();
        provider_ =
            std::make_unique<ConversationCoordinatorProvider>(fixture_->repository, fixture_->dependencies());
    }
    void cleanup() {
        provider_.reset();
        drainEvents();
        fixture_.reset();
    }

    void oneCoordinatorPerConversationUntilReset() {
        Conversation first = TarvikTest::newConversation(QStringLiteral("C-1"));
        QVERIFY(!provider_->coordinator(first.id));

        const auto coordinator = provider_->coordinator(first);
        Conversation newer = first;
        newer.title = QStringLiteral("Newer");
        QCOMPARE(provider_->coordinator(newer), coordinator);
        QCOMPARE(coordinator->conversation().title, std::optional<QString>());
        QCOMPARE(provider_->coordinator(first.id), coordinator);
        QVERIFY(provider_->coordinator(TarvikTest::newConversation(QStringLiteral("C-2"))) != coordinator);

        provider_->reset();
        QVERIFY(coordinator->isDeleted());
        QVERIFY(!provider_->coordinator(first.id));
        QVERIFY(provider_->coordinator(first) != coordinator);
    }

    // Each coordinator gets one observer per builder registered before it was made, all built before
    // any starts; reset() stops them in creation order and keeps the builders for the next login.
    void observersComeFromTheBuildersRegisteredBeforeTheirCoordinator() {
        const auto log = std::make_shared<QStringList>();
        provider_->registerObserver(recordingBuilder(QStringLiteral("x"), log));
        provider_->registerObserver(recordingBuilder(QStringLiteral("y"), log));
        provider_->coordinator(TarvikTest::newConversation(QStringLiteral("A")));
        provider_->registerObserver(recordingBuilder(QStringLiteral("z"), log));
        provider_->coordinator(TarvikTest::newConversation(QStringLiteral("B")));
        provider_->coordinator(TarvikTest::newConversation(QStringLiteral("A")));
        QCOMPARE(*log, (QStringList{"build x A", "build y A", "start x A", "start y A", "build x B",
                                    "build y B", "build z B", "start x B", "start y B", "start z B"}));

        log->clear();
        provider_->reset();
        QCOMPARE(*log, (QStringList{"stop x A", "stop y A", "stop x B", "stop y B", "stop z B"}));

        log->clear();
        provider_->coordinator(TarvikTest::newConversation(QStringLiteral("A")));
        QCOMPARE(*log,
                 (QStringList{"build x A", "build y A", "build z A", "start x A", "start y A", "start z A"}));
    }

    // Streaming until the last of two overlapping replies has ended, whether it failed or was stopped.
    void streamingWhileAnyReplyIsAwaitedOrArriving() {
        TarvikTest::Recorder<bool> streaming(provider_->isStreamingPublisher());
        TarvikTest::StreamScript refused;
        refused.status = 500;
        refused.chunks = {QByteArrayLiteral(R"({"detail": "busy"})")};
        const auto refusedGate = heldReply(*fixture_, refused);
        heldReply(*fixture_, {});

        const auto first = provider_->coordinator(TarvikTest::newConversation(QStringLiteral("A")));
        const auto second = provider_->coordinator(TarvikTest::newConversation(QStringLiteral("B")));
        awaitTask(first->submit(QStringLiteral("one")));
        awaitTask(second->submit(QStringLiteral("two")));
        drainEvents();
        QVERIFY(provider_->isStreaming());

        refusedGate->wake();
        TarvikTest::runUntil([&] { return first->state().kind() == ConversationState::Kind::erroredOut; });
        drainEvents();
        QVERIFY(provider_->isStreaming());

        second->cancel();
        TarvikTest::runUntil([&] { return second->state().kind() == ConversationState::Kind::ready; });
        drainEvents();
        QVERIFY(!provider_->isStreaming());
        QCOMPARE(*streaming.values, (QList<bool>{false, true, false}));
    }

    // A logout in the middle of a reply: the coordinator's last state never arrives, and the app must
    // not go on counting itself as streaming.
    void aResetDuringAReplyEndsStreaming() {
        TarvikTest::Recorder<bool> streaming(provider_->isStreamingPublisher());
        heldReply(*fixture_, {});
        const auto coordinator = provider_->coordinator(TarvikTest::newConversation(QStringLiteral("A")));
        awaitTask(coordinator->submit(QStringLiteral("one")));
        drainEvents();
        QVERIFY(provider_->isStreaming());

        provider_->reset();
        QVERIFY(!provider_->isStreaming());
        drainEvents();
        QVERIFY(!provider_->isStreaming());
        QCOMPARE(*streaming.values, (QList<bool>{false, true, false}));
    }
};

VANTREL_TEST_CLASS(ConversationCoordinatorProviderTest)
#include "ConversationCoordinatorProviderTest.moc"
