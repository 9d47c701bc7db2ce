// One conversation's messages view over a real coordinator of the client against the emulated
// backend, acted on through mouse and key events: a typed prompt is sent and its reply streams into
// the list, Stop keeps the partial reply, Continue goes on from it, and Regenerate makes a second
// reply under the prompt, which the list shows in place of the first.
#include "MessagesViewFixture.h"
#include "Support/Await.h"
#include "Support/SignedInEmulator.h"
#include "Support/TestMain.h"
#include "Tarvik/ConversationCoordinatorProvider.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace MessageListTesting;
using Tarvik::ConversationState;
using TestSupport::awaitTask;

namespace {

// A row's text without the typing dot that follows a reply while it arrives.
QString rowText(const Fixture &f, int index) {
    QQuickItem *row = f.row(index);
    QString text = row ? row->property("displayContent").toString() : QString();
    if (text.endsWith(Tarvik::Message::typingIndicator()))
        text.chop(Tarvik::Message::typingIndicator().size());
    return text;
}

} // namespace

class MessagesViewEmulatorTest : public QObject {
    Q_OBJECT

    TestSupport::SignedInEmulator backend_;

private slots:
    void initTestCase() { RenderedView::useSoftwareRendering(); }
    void init() { backend_.start(); }
    void cleanup() { backend_.stop(); }

    void sendStopContinueRegenerate() {
        // Slow enough to stop half way.
        backend_.emulator.server->updateKnobs([](Emulator::Knobs &knobs) {
            knobs.stream.paceMs = 30;
            knobs.stream.chunkChars = 4;
        });
        const QString reply = QStringLiteral(
            "A lighthouse lens is built from rings of glass prisms. Each ring bends the lamp's light "
            "toward the horizon, so that one small flame is seen far out at sea on a clear night.");
        backend_.emulator.server->queueReply(reply);
        Tarvik::ConversationCoordinatorProvider provider(
            backend_.container->resolve(Tarvik::conversationRepositoryKey),
            Tarvik::ConversationCoordinator::Dependencies::resolve(*backend_.container));
        const Tarvik::Model model =
            awaitTask(backend_.container->resolve(Tarvik::modelsProviderKey)->requireDefaultModel(true));
        const auto coordinator = provider.coordinator(
            Tarvik::Conversation(Tarvik::makeDeviceId(), Tarvik::ConversationConfig{model.slug, {}}));
        Fixture f({390, 844}, {}, Vantrel::MessagesConversation::of(coordinator));
        QVERIFY(f.view);

        // Typed into the composer and sent with Return.
        f.click(f.field());
        for (const QChar c : QStringLiteral("How does a lens work?"))
            QTest::keyClick(&f.window, c.toLatin1());
        QTest::keyClick(&f.window, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(f.rowCount(), 2, TestSupport::eventWaitMs);
        // The prompt's row is made before its text is shown in it.
        QTRY_COMPARE_WITH_TIMEOUT(rowText(f, 0), QStringLiteral("How does a lens work?"),
                                  TestSupport::eventWaitMs);
        QCOMPARE(f.messages->composer()->text(), QString());

        // The reply streams into its row.
        QTRY_VERIFY_WITH_TIMEOUT(rowText(f, 1).size() >= 12, TestSupport::eventWaitMs);
        QVERIFY(f.row(1)->property("isStreaming").toBool());
        QVERIFY(reply.startsWith(rowText(f, 1)));

        // Stop keeps what arrived, and nothing more comes.
        f.click(f.find(QStringLiteral("stopGenerating")));
        QTRY_COMPARE_WITH_TIMEOUT(coordinator->state(), ConversationState::ready(), TestSupport::eventWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!f.row(1)->property("isStreaming").toBool(), TestSupport::eventWaitMs);
        const QString partial = rowText(f, 1);
        QVERIFY(reply.startsWith(partial));
        QVERIFY(partial.size() < reply.size());
        // The emulator paces the reply in real time and nothing says it stopped sending: a real
        // while of some paces shows that nothing more arrives.
        QTest::qWait(300);
        QCOMPARE(rowText(f, 1), partial);

        // Continue, in Stop's place, goes on from the reply.
        const QString continuation = QStringLiteral(" The keeper polished the prisms every morning.");
        backend_.emulator.server->queueReply(continuation);
        QTRY_VERIFY_WITH_TIMEOUT(f.find(QStringLiteral("continueGenerating")), TestSupport::eventWaitMs);
        const QString repliedId = f.row(1)->property("messageId").toString();
        f.click(f.find(QStringLiteral("continueGenerating")));
        QTRY_VERIFY_WITH_TIMEOUT(coordinator->messages().last().text().endsWith(continuation),
                                 TestSupport::eventWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(coordinator->state(), ConversationState::ready(), TestSupport::eventWaitMs);
        // The continued reply comes as a second message with the reply's id, shown in the reply's row.
        QTRY_VERIFY_WITH_TIMEOUT(rowText(f, 1).endsWith(continuation), TestSupport::eventWaitMs);
        QCOMPARE(f.rowCount(), 2);
        QCOMPARE(f.row(1)->property("messageId").toString(), repliedId);

        // Regenerate, from the reply's menu: a second reply under the prompt, shown in its place.
        backend_.emulator.server->updateKnobs([](Emulator::Knobs &knobs) { knobs.stream.paceMs = 0; });
        const QString second = QStringLiteral("The prisms gather the lamp's light into one bright beam.");
        backend_.emulator.server->queueReply(second);
        f.click(f.row(1), Qt::RightButton);
        QQuickItem *regenerate = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (regenerate = f.find(QStringLiteral("menuEntry"), QStringLiteral("Regenerate Response"))),
            TestSupport::eventWaitMs);
        f.click(regenerate);
        QTRY_COMPARE_WITH_TIMEOUT(rowText(f, 1), second, TestSupport::eventWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(coordinator->state(), ConversationState::ready(), TestSupport::eventWaitMs);
        QCOMPARE(f.rowCount(), 2);
        QVERIFY(f.row(1)->property("messageId").toString() != repliedId);
        const Tarvik::TreeNodePtr prompt = coordinator->currentLeafNode()->collapseParentsIntoList().last();
        QCOMPARE(prompt->children().size(), 2);
    }

    // However a reply ends, the screen stops looking as if it streamed: beside the error and its
    // Retry, no row keeps the typing dot (an awaited reply's row goes with it) and Stop goes.
    void aCutReplyLeavesNoStreamingLook_data() {
        QTest::addColumn<QByteArray>("scenario");
        QTest::addColumn<bool>("partial"); // whether part of the reply arrived
        QTest::newRow("dropped mid-stream")
            << QByteArray(R"({"faults": {"stream": {"dropAfterEvents": 5, "times": 1}}})") << true;
        QTest::newRow("an error event") << QByteArray(R"({"stream": {"errorAfter": 3}})") << true;
        QTest::newRow("no [DONE]") << QByteArray(R"({"stream": {"done": false}})") << true;
        QTest::newRow("a 500") << QByteArray(R"({"faults": {"stream": {"status": 500, "times": 1}}})")
                               << false;
    }
    void aCutReplyLeavesNoStreamingLook() {
        QFETCH(QByteArray, scenario);
        QFETCH(bool, partial);
        Emulator::Server &server = *backend_.emulator.server;
        server.updateKnobs([](Emulator::Knobs &knobs) {
            knobs.stream.paceMs = 20;
            knobs.stream.chunkChars = 4;
        });
        QCOMPARE(server.applyScenario(QJsonDocument::fromJson(scenario).object()), QString());
        server.queueReply(
            QStringLiteral("A long answer that comes in many small pieces, one after another."));
        Tarvik::ConversationCoordinatorProvider provider(
            backend_.container->resolve(Tarvik::conversationRepositoryKey),
            Tarvik::ConversationCoordinator::Dependencies::resolve(*backend_.container));
        const Tarvik::Model model =
            awaitTask(backend_.container->resolve(Tarvik::modelsProviderKey)->requireDefaultModel(true));
        const auto coordinator = provider.coordinator(
            Tarvik::Conversation(Tarvik::makeDeviceId(), Tarvik::ConversationConfig{model.slug, {}}));
        Fixture f({390, 844}, {}, Vantrel::MessagesConversation::of(coordinator));
        QVERIFY(f.view);

        f.click(f.field());
        for (const QChar c : QStringLiteral("Tell me more"))
            QTest::keyClick(&f.window, c.toLatin1());
        QTest::keyClick(&f.window, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(coordinator->state().kind(), ConversationState::Kind::erroredOut,
                                  TestSupport::eventWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(f.find(QStringLiteral("retryButton")), TestSupport::eventWaitMs);

        // The prompt, the part of the reply that came (if any), then the error row.
        QTRY_COMPARE_WITH_TIMEOUT(f.rowCount(), partial ? 3 : 2, TestSupport::eventWaitMs);
        for (int i = 0; i + 1 < f.rowCount(); ++i) {
            const QString shown = f.row(i)->property("displayContent").toString();
            QVERIFY2(!shown.isEmpty() && !shown.endsWith(Tarvik::Message::typingIndicator()),
                     qPrintable(shown));
            QVERIFY(!f.row(i)->property("isStreaming").toBool());
        }
        const QQuickItem *stop = f.find(QStringLiteral("stopGenerating"));
        QVERIFY(!stop || !stop->isVisible());
    }
};

VANTREL_GUI_TEST_CLASS(MessagesViewEmulatorTest)
#include "MessagesViewEmulatorTest.moc"
