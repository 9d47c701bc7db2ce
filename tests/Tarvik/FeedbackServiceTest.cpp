// The rating a reply is sent with, and the thank-you it raises: one per accepted rating, none for a
// refused one or a conversation the backend does not know, always served on the main thread.
#include "Tarvik/FeedbackService.h"
#include "ScriptedClient.h"
#include "Support/Await.h"
#include "Support/TestMain.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QTest>
#include <QThread>
#include <thread>

using namespace Tarvik;
using TestSupport::awaitTask;

namespace {

// Rates replies through a FeedbackService over a scripted transport and watches what comes out at
// both ends: the request body and the thank-you events of the observer. The helpers supply a
// conversation with a remote id and a message whose own id differs from its group's. Thank-yous
// arrive through queued calls, so a test has to run deliverQueuedCalls before it counts events.
// Each test gets its own client, observer and service from init.
Conversation stored() {
    Conversation conversation(QStringLiteral("LOCAL"), ConversationConfig::defaultConfig());
    conversation.remoteId = QStringLiteral("remote-1");
    return conversation;
}

// The second message of a reply group started by "first".
Message secondOfGroup() {
    // The message's own id and its group id differ on purpose: the expected message_id is "first",
    // so a rating sent under "second" would fail the comparison.
    return Message(QStringLiteral("second"), QStringLiteral("remote-1"), QStringLiteral("first"),
                   Message::Role::assistant, Message::PlainText{QStringLiteral("hi")}, Instant{1.0}, true,
                   false, false, false, Message::ModelType::qrm3_5);
}

// Queued calls are delivered as posted events: a few rounds deliver a hop to the main thread and the
// publisher's queued delivery after it.
void deliverQueuedCalls() {
    // sendPostedEvents does not wait for events still to come, so the first call must already be
    // posted when this runs.
    for (int round = 0; round < 3; ++round)
        QCoreApplication::sendPostedEvents();
}

} // namespace

// The subscription's callback writes to eventThreads_ through this, so the members are set up and
// torn down in a fixed order by init and cleanup.
class FeedbackServiceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TarvikTest::ScriptedClient> client_;
    std::shared_ptr<FeedbackStateObserver> observer_;
    std::unique_ptr<FeedbackService> service_;
    Platform::Subscription subscription_;
    QList<Qt::HANDLE> eventThreads_; // one entry per thank-you event, the thread it was served on

private slots:
    void init() {
        client_ = std::make_unique<TarvikTest::ScriptedClient>();
        observer_ = std::make_shared<FeedbackStateObserver>();
        service_ = std::make_unique<FeedbackService>(observer_, client_->api);
        eventThreads_.clear();
        // The publisher delivers an optional: an empty value means no thank-you is showing and is
        // not counted, so the list grows by one for each thank-you raised.
        subscription_ =
            observer_->thanksPublisher().subscribe(this, [this](const std::optional<Thanks> &thanks) {
                if (thanks)
                    eventThreads_.append(QThread::currentThreadId());
            });
        // Clears whatever subscribing may have queued, so each test starts with nothing pending.
        deliverQueuedCalls();
    }
    void cleanup() {
        // The subscription ends first, so no callback can reach this object while the observer and
        // the service go away.
        subscription_ = {};
        service_.reset();
        observer_.reset();
        client_.reset();
    }

    void sendsTheRatingUnderTheGroupId_data() {
        QTest::addColumn<bool>("up");
        QTest::addColumn<std::optional<QString>>("comment");
        QTest::addColumn<QJsonObject>("body");
        const QJsonObject common{{QStringLiteral("conversation_id"), QStringLiteral("remote-1")},
                                 {QStringLiteral("message_id"), QStringLiteral("first")},
                                 {QStringLiteral("tags"), QJsonArray()}};
        // Each row's body starts as a copy of the common keys, so the rows differ only in the
        // rating and the optional text.
        QJsonObject up = common;
        up.insert(QStringLiteral("rating"), QStringLiteral("thumbsUp"));
        QJsonObject down = common;
        down.insert(QStringLiteral("rating"), QStringLiteral("thumbsDown"));
        QJsonObject downWithText = down;
        downWithText.insert(QStringLiteral("text"), QStringLiteral("wrong date"));
        QTest::newRow("thumbs up, no comment: no text key") << true << std::optional<QString>() << up;
        QTest::newRow("thumbs down, no comment") << false << std::optional<QString>() << down;
        QTest::newRow("thumbs down with a comment")
            << false << std::optional<QString>(QStringLiteral("wrong date")) << downWithText;
    }
    void sendsTheRatingUnderTheGroupId() {
        QFETCH(bool, up);
        QFETCH(std::optional<QString>, comment);
        QFETCH(QJsonObject, body);
        // The answer says thumbsUp in the thumbs-down rows too; only the request is under test
        // here, so one answer serves all rows.
        client_->transport->answer(200, R"({"id": "f1", "conversation_id": "remote-1",
                                            "user_id": "u", "rating": "thumbsUp", "content": "{}"})");
        awaitTask(up ? service_->thumbsUp(stored(), secondOfGroup(), comment)
                     : service_->thumbsDown(stored(), secondOfGroup(), comment));
        QCOMPARE(client_->transport->requests[0].url.path(),
                 QStringLiteral("/backend-api/conversation/message_feedback"));
        // Compares the whole object, so a text key sent without a comment fails the test just as a
        // missing key would.
        QCOMPARE(client_->sentBody(), body);
    }

    void eachAcceptedRatingRaisesOneThankYouAndARefusedOneNone() {
        const QByteArray accepted = R"({"id": "f1", "conversation_id": "remote-1",
                                        "user_id": "u", "rating": "thumbsUp", "content": "{}"})";
        // The scripted answers are used up in order: two ratings are accepted and the third meets
        // the 500.
        client_->transport->answer(200, accepted);
        client_->transport->answer(200, accepted);
        client_->transport->answer(500, R"({"detail": "down"})");
        awaitTask(service_->thumbsUp(stored(), secondOfGroup()));
        awaitTask(service_->thumbsDown(stored(), secondOfGroup()));
        QVERIFY_THROWS_EXCEPTION(API::APIError, awaitTask(service_->thumbsUp(stored(), secondOfGroup())));
        deliverQueuedCalls();
        // Three ratings, two events: the refused one added none. The thank-you raised before it is
        // still set, as the next check shows.
        QCOMPARE(eventThreads_.size(), 2);
        QVERIFY(observer_->thanks());
    }

    void aConversationWithoutRemoteIdSendsNothingAndThanksNobody() {
        // This conversation is never given a remoteId, unlike the one from stored().
        Conversation local(QStringLiteral("LOCAL"), ConversationConfig::defaultConfig());
        try {
            awaitTask(service_->thumbsUp(local, secondOfGroup()));
            QFAIL("rated a conversation the backend does not know");
        } catch (const FeedbackServiceError &error) {
            QCOMPARE(error.kind(), FeedbackServiceError::Kind::missingRemoteId);
        }
        // Delivers anything pending before the checks, so a thank-you raised by mistake would show
        // up in eventThreads_ instead of going unseen.
        deliverQueuedCalls();
        QVERIFY(client_->transport->requests.isEmpty());
        QVERIFY(eventThreads_.isEmpty());
        QVERIFY(!observer_->thanks());
    }

    // The banner listens to the thank-you: one raised where a request finished off the main thread
    // is still written and served on the main thread.
    void aThankYouFromAnotherThreadReachesTheMainThread() {
        // The lambda holds its own shared pointer, so the observer lives as long as the worker
        // needs it.
        std::thread worker([observer = observer_] { observer->triggerOneOff(); });
        // Once the worker has ended, its call to the main thread is already posted and the
        // delivery rounds can find it.
        worker.join();
        deliverQueuedCalls();
        // Comparing the whole list checks two things at once: exactly one event came, and it was
        // served on this thread.
        QCOMPARE(eventThreads_, QList<Qt::HANDLE>{QThread::currentThreadId()});
        QVERIFY(observer_->thanks());
    }
};

VANTREL_TEST_CLASS(FeedbackServiceTest)
#include "FeedbackServiceTest.moc"
