// The rating of a seeded reply through the container's services, the real client and the emulated
// backend: the backend records it and the shared observer raises the thank-you.
#include "API/EmulatorClient.h"
#include "API/MessageBodies.h"
#include "Support/TestMain.h"
#include "Tarvik/ConversationService.h"
#include "Tarvik/DomainServices.h"

#include <QTest>

using namespace Tarvik;
using TestSupport::awaitTask;

// Runs one rating from a seeded conversation to the backend's record of it. The test fetches the
// conversation, builds the domain message for its last reply, and rates it through the feedback
// service resolved from a container. It then checks both ends: the request the emulator received
// and the thank-you on the observer from the same container.
class FeedbackServiceEmulatorTest : public QObject {
    Q_OBJECT

    APITestSupport::EmulatorClient emulator_;

private slots:
    void init() { emulator_.start(); }
    void cleanup() { emulator_.stop(); }

    void anAcceptedRatingIsRecordedAndThanked() {
        emulator_.server->seedConversation(QStringLiteral("Seeded"), {QStringLiteral("hello")});
        const std::shared_ptr<API::API> api = emulator_.client();
        Platform::Container container;
        // The container gets the emulator's client in place of its own, so the services resolved
        // below talk to the emulator.
        container.override(API::apiKey, api);
        registerDomainServices(container);
        QCOMPARE(container.resolve(moderationServiceKey), container.resolve(moderationServiceKey));

        const ConversationPage page = awaitTask(ConversationService(api).fetchConversations(0, 1));
        const Conversation &conversation = page.conversations.first();
        const TreeNodePtr reply = conversation.currentLeafNode();
        // The third argument is the id the rating goes out under, so it takes the id of the
        // reply's content, which the message_id check below expects.
        const Message rated(reply->id(), *conversation.remoteId, reply->content().id,
                            Message::Role::assistant, Message::PlainText{reply->content().text()},
                            Instant{1.0}, true, false, false, false, Message::ModelType::qrm3_5);

        awaitTask(container.resolve(feedbackServiceKey)->thumbsDown(conversation, rated));
        const QJsonObject sent = APITestSupport::bodyObject(emulator_.only(QStringLiteral("feedback")));
        QCOMPARE(sent.value(QStringLiteral("message_id")).toString(), reply->content().id);
        QCOMPARE(sent.value(QStringLiteral("rating")).toString(), QStringLiteral("thumbsDown"));
        // Holds only if the container hands out the same observer that its feedback service
        // reports to.
        QVERIFY(container.resolve(feedbackStateObserverKey)->thanks());
    }
};

VANTREL_TEST_CLASS(FeedbackServiceEmulatorTest)
#include "FeedbackServiceEmulatorTest.moc"
