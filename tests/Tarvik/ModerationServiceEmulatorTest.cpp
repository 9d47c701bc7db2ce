// A message of a seeded conversation judged by the emulated backend through the real client.
#include "API/EmulatorClient.h"
#include "Support/TestMain.h"
#include "Tarvik/ConversationService.h"
#include "Tarvik/ModerationService.h"

#include <QTest>

using namespace Tarvik;
using TestSupport::awaitTask;

// Seeds a conversation in the emulator, fetches it back through ConversationService and has
// ModerationService judge its prompt over the same client. Fetching it gives the conversation the
// remote id that a moderation request needs. Both the verdict and the body that reached the server
// are then compared.
class ModerationServiceEmulatorTest : public QObject {
    Q_OBJECT

    APITestSupport::EmulatorClient emulator_;

private slots:
    void init() { emulator_.start(); }
    void cleanup() { emulator_.stop(); }

    void aBlockedPromptIsBlockedUnderItsMessageId() {
        emulator_.server->seedConversation(QStringLiteral("Seeded"), {QStringLiteral("x [block]")});
        const std::shared_ptr<API::API> api = emulator_.client();
        const ConversationPage page = awaitTask(ConversationService(api).fetchConversations(0, 1));
        QCOMPARE(page.conversations.size(), 1);
        const Conversation &conversation = page.conversations.first();
        // The shown branch: root, the prompt, its answer.
        const QList<TreeNodePtr> branch = conversation.currentLeafNode()->collapseIntoList();
        QCOMPARE(branch.size(), 3);

        const ModerationService service(api);
        const API::ModerationResult prompt = awaitTask(service.moderate(conversation, branch[1]));
        // The two flags are flagged and blocked, in that order; the seeded "[block]" text sets
        // both.
        QCOMPARE(prompt, (API::ModerationResult{branch[1]->content().id, true, true}));
        const auto sent = APITestSupport::bodyObject(emulator_.only(QStringLiteral("moderation")));
        QCOMPARE(sent.value(QStringLiteral("conversation_id")).toString(), *conversation.remoteId);
        // The prompt is a user's message, so its text goes out alone, without the root's before
        // it.
        QCOMPARE(sent.value(QStringLiteral("input")).toString(), QStringLiteral("x [block]"));
    }
};

VANTREL_TEST_CLASS(ModerationServiceEmulatorTest)
#include "ModerationServiceEmulatorTest.moc"
