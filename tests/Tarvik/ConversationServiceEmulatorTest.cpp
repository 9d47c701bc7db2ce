// Pages of the conversation list from the emulated backend through the real client and transport.
#include "API/EmulatorClient.h"
#include "Support/TestMain.h"
#include "Tarvik/ConversationService.h"

#include <QTest>

using namespace Tarvik;
using TestSupport::awaitTask;

// Seeds two conversations in an emulated backend and reads them back page by page with
// fetchConversations, checking order, totals and the tree behind the newest one. QTest runs init
// and cleanup around each test, so the emulator is up before anything is seeded or a client is
// asked for.
class ConversationServiceEmulatorTest : public QObject {
    Q_OBJECT

    APITestSupport::EmulatorClient emulator_;

private slots:
    void init() { emulator_.start(); }
    void cleanup() { emulator_.stop(); }

    void pagesHoldTheSeededConversationsNewestFirst() {
        const QString older = emulator_.server->seedConversation("Older", {"first question"});
        // Sets the two seeds apart in time; the newest-first order checked below rests on it.
        emulator_.server->advanceClock(60);
        const QString newer = emulator_.server->seedConversation("Newer", {"one", "two"});
        const ConversationService service(emulator_.client());

        const ConversationPage page = awaitTask(service.fetchConversations(0, 20));
        QCOMPARE(page.total, 2);
        QCOMPARE(page.conversations.size(), 2);
        QCOMPARE(page.conversations[0].remoteId, std::optional<QString>(newer));
        QCOMPARE(page.conversations[0].title, std::optional<QString>("Newer"));
        QCOMPARE(page.conversations[1].remoteId, std::optional<QString>(older));

        // The shown branch of the newer one: root, then a question and its answer per prompt.
        const TreeNodePtr leaf = page.conversations[0].currentLeafNode();
        QVERIFY(leaf);
        QCOMPARE(leaf->id(), *page.conversations[0].currentLeafNodeId);
        // Two prompts were seeded, so the branch holds 1 + 2 × 2 = 5 nodes.
        QCOMPARE(leaf->collapseIntoList().size(), 5);

        // Offset 1 skips the newer conversation and limit 1 leaves only the older one, while total
        // still counts both.
        const ConversationPage second = awaitTask(service.fetchConversations(1, 1));
        QCOMPARE(second.total, 2);
        QCOMPARE(second.conversations.size(), 1);
        QCOMPARE(second.conversations[0].remoteId, std::optional<QString>(older));
    }
};

VANTREL_TEST_CLASS(ConversationServiceEmulatorTest)
#include "ConversationServiceEmulatorTest.moc"
