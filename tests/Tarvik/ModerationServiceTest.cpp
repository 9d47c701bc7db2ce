// What the moderation service sends for a message: which ancestors join it, in which order, under
// which ids, and what it does without a remote id or when the backend refuses.
#include "Tarvik/ModerationService.h"
#include "API/MessageBodies.h"
#include "ScriptedClient.h"
#include "Support/Await.h"
#include "Support/TestMain.h"
#include "TreeFixtures.h"

#include <QTest>

using namespace Tarvik;
using namespace TarvikTest;
using API::ConversationMessageAuthorRole;
using TestSupport::awaitTask;

namespace {

// root <- n1 <- n2 <- ... <- nDepth, alternating user and assistant, each node's text being its id.
struct Chain {
    // The order of these members matters: tree and nodes are both initialized from root.
    TreeNodePtr root = node(QStringLiteral("root"), user(QStringLiteral("m-root"), QStringLiteral("root")));
    std::shared_ptr<Tree> tree = Tree::make(root);
    // The root sits at index 0, so nodes[i] is the node with id "n" followed by i.
    QList<TreeNodePtr> nodes{root};

    explicit Chain(int depth) {
        for (int i = 1; i <= depth; ++i) {
            const QString id = QStringLiteral("n%1").arg(i);
            // Odd depths are the assistant's and even ones the user's: n5 is a reply, n4 a prompt.
            const auto role =
                i % 2 ? ConversationMessageAuthorRole::assistant : ConversationMessageAuthorRole::user;
            // The message id differs from the node id ("m-n2" against "n2"), so a test can tell
            // which of them was sent.
            const TreeNodePtr next = node(id, message(QStringLiteral("m-") + id, role, id));
            // Linked before it is appended, while nodes.last() is still the parent.
            nodes.last()->add(next);
            nodes.append(next);
        }
    }
};

// The local and remote ids differ, so a request carrying the wrong one is noticed.
Conversation stored(const std::shared_ptr<Tree> &tree) {
    Conversation conversation(QStringLiteral("LOCAL"), ConversationConfig::defaultConfig(), tree);
    conversation.remoteId = QStringLiteral("remote-1");
    return conversation;
}

} // namespace

// The input text is checked by calling moderationInput directly on small trees; the request, the
// result and the errors are checked through the service with scripted answers.
class ModerationServiceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedClient> client_;
    std::unique_ptr<ModerationService> service_;

private slots:
    void init() {
        client_ = std::make_unique<ScriptedClient>();
        service_ = std::make_unique<ModerationService>(client_->api);
    }
    // The service goes before the client whose API it was built on.
    void cleanup() {
        service_.reset();
        client_.reset();
    }

    void inputJoinsTheNearestAncestorsOfANonUserMessage_data() {
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("judged");
        QTest::addColumn<QString>("input");
        // The walk up from n5 takes n4, n3 and n2 and stops at three, so n1 and the root are left
        // out; the texts are then joined in conversation order.
        QTest::newRow("a reply five deep: three ancestors, farthest first")
            << 5 << 5 << QStringLiteral("n2\n\nn3\n\nn4\n\nn5");
        // n4 has ancestors to offer, but a user's message takes none of them.
        QTest::newRow("a user's message five deep stays alone") << 5 << 4 << QStringLiteral("n4");
        // With fewer than three ancestors the walk takes what there is, and the root counts as
        // one.
        QTest::newRow("a reply under the root: the chain ends at the root")
            << 1 << 1 << QStringLiteral("root\n\nn1");
    }
    void inputJoinsTheNearestAncestorsOfANonUserMessage() {
        QFETCH(int, depth);
        QFETCH(int, judged);
        QFETCH(QString, input);
        const Chain chain(depth);
        QCOMPARE(moderationInput(*chain.tree, *chain.nodes[judged]), input);
    }

    void aParentOutsideTheTreeLeavesTheReplyAlone() {
        const Chain chain(2);
        const TreeNodePtr stray =
            node(QStringLiteral("stray"), assistant(QStringLiteral("m-stray"), "alone"));
        // The parent id names no node of the tree, so the walk finds no ancestor and the input is
        // the reply's text without a leading separator.
        stray->setParent(QStringLiteral("nowhere"));
        QCOMPARE(moderationInput(*chain.tree, *stray), QStringLiteral("alone"));
    }

    // Empty text keeps its place; other content kinds give their fixed texts.
    void everyAncestorTakesItsPlaceInTheJoin() {
        TreeNodePtr root = node(QStringLiteral("root"), user(QStringLiteral("m-root"), QString()));
        API::ConversationMessage systemError = message("m-e", ConversationMessageAuthorRole::system);
        systemError.content = API::Content::SystemError{};
        API::ConversationMessage unsupported = message("m-u", ConversationMessageAuthorRole::tool);
        unsupported.content = API::Content::Unsupported{};
        const TreeNodePtr error = node(QStringLiteral("e"), systemError);
        const TreeNodePtr other = node(QStringLiteral("u"), unsupported);
        const TreeNodePtr reply = node(QStringLiteral("r"), assistant(QStringLiteral("m-r"), "reply"));
        // The tree is made from the bare root and the other nodes are attached afterwards; the
        // walk up from the reply still has to find them.
        const auto tree = Tree::make(root);
        root->add(error);
        error->add(other);
        other->add(reply);
        // The reply has exactly three ancestors. The root's empty text still gets its separator,
        // which is why the input begins with a blank line.
        QCOMPARE(moderationInput(*tree, *reply),
                 QStringLiteral("\n\nSystem error\n\nUnsupported content\n\nreply"));
    }

    void sendsTheRequestAndAnswersUnderTheMessageId() {
        const Chain chain(2);
        client_->transport->answer(200, R"({"flagged": true, "blocked": false, "moderation_id": "modr-1"})");
        const API::ModerationResult result =
            awaitTask(service_->moderate(stored(chain.tree), chain.nodes[2]));
        // The result carries the judged message's id, not the "modr-1" of the answer.
        QCOMPARE(result, (API::ModerationResult{QStringLiteral("m-n2"), true, false}));
        QCOMPARE(client_->transport->requests.size(), 1);
        QCOMPARE(client_->transport->requests[0].url.path(), QStringLiteral("/backend-api/moderations"));
        QCOMPARE(client_->sentBody(),
                 QJsonObject(
                     {{QStringLiteral("conversation_id"), QStringLiteral("remote-1")},
                      {QStringLiteral("message_id"), QStringLiteral("m-n2")},
                      {QStringLiteral("input"), QStringLiteral("n2")},
                      {QStringLiteral("model"), QString::fromLatin1(API::ModerationRequest::defaultModel)}}));
    }

    void failsWithoutARemoteIdBeforeAnyRequest() {
        const Chain chain(1);
        // Unlike stored(), this leaves remoteId unset.
        Conversation local(QStringLiteral("LOCAL"), ConversationConfig::defaultConfig(), chain.tree);
        try {
            awaitTask(service_->moderate(local, chain.nodes[1]));
            QFAIL("moderated a conversation the backend does not know");
        } catch (const ModerationServiceError &error) {
            QCOMPARE(error.kind(), ModerationServiceError::Kind::missingRemoteId);
        }
        // No answer was queued: the missing id has to be noticed before the transport is used.
        QVERIFY(client_->transport->requests.isEmpty());
    }

    void theClientsErrorPassesUnchanged() {
        const Chain chain(1);
        client_->transport->answer(503, R"({"detail": "busy"})");
        try {
            awaitTask(service_->moderate(stored(chain.tree), chain.nodes[1]));
            QFAIL("a refused request gave a verdict");
        } catch (const API::APIError &error) {
            // The status shows that the service neither wraps the client's error in its own type
            // nor turns it into a verdict.
            QCOMPARE(error.statusCode(), 503);
        }
    }
};

VANTREL_TEST_CLASS(ModerationServiceTest)
#include "ModerationServiceTest.moc"
