// The conversation endpoints and those about one message against the emulator: method, path, query
// and body as sent, the decoded answers, a change the backend refused in its body, and answers that
// break their type.
#include "API/ConversationBodies.h"
#include "API/MessageBodies.h"
#include "EmulatorClient.h"
#include "Support/TestMain.h"

#include <QTest>

using namespace API;
using namespace APITestSupport;
using TestSupport::awaitTask;

namespace {

// Drives the conversation and message calls of one client against an emulator holding a single
// seeded conversation. init() starts the emulator, builds the client and seeds, in that order, and
// the tests share the client and the seeded id. leafId() is itself a request on the "conversation"
// route, which matters to a test that counts requests there or plants a fault on it. Routes called
// once are read with only(), repeated ones with requests(). The last table pairs malformed answers
// with the call that has to reject them.
QStringList keysOf(const QJsonObject &object) {
    QStringList keys = object.keys();
    keys.sort();
    return keys;
}

} // namespace

class ConversationEndpointsTest : public QObject {
    Q_OBJECT

    EmulatorClient emulator_;
    // Holds the network manager through its request maker and stream opener, so it has to go
    // before EmulatorClient::stop().
    std::unique_ptr<API::API> api_;
    QString conversationId_;

    // The current leaf of the seeded conversation: the assistant's answer.
    QString leafId() { return awaitTask(api_->conversation(conversationId_)).currentNode; }

private slots:
    // The emulator comes first because client() reads its address and the settings made by
    // start(), and seeding needs a running server. The id is new for each run, so tests compare
    // with conversationId_ and not with a literal.
    void init() {
        emulator_.start();
        api_ = emulator_.client();
        conversationId_ = emulator_.server->seedConversation(
            QStringLiteral("Lighthouses"), {QStringLiteral("Which lighthouse is the tallest?")});
    }
    // Resetting the client first releases its share of the network manager; otherwise the reset in
    // stop() would drop just one of several references and the manager would live on.
    void cleanup() {
        api_.reset();
        emulator_.stop();
    }

    void aPageOfTheListCarriesItsFourQueryItemsInOrder_data() {
        QTest::addColumn<ConversationListRequestSortOrder>("order");
        QTest::addColumn<QString>("query");
        // Compared as one string, so the order of the items counts as much as their values.
        QTest::newRow("updated") << ConversationListRequestSortOrder::updated
                                 << QStringLiteral("offset=0&limit=20&order=updated&expand=true");
        QTest::newRow("created") << ConversationListRequestSortOrder::created
                                 << QStringLiteral("offset=0&limit=20&order=created&expand=true");
    }
    void aPageOfTheListCarriesItsFourQueryItemsInOrder() {
        QFETCH(ConversationListRequestSortOrder, order);
        QFETCH(QString, query);
        // The braces give offset, limit and order; the client adds expand=true by itself.
        const auto page = awaitTask(api_->conversationList({0, 20, order}));
        QCOMPARE(page.total, 1);
        QCOMPARE(page.items.size(), 1);
        QCOMPARE(page.items.first().id, conversationId_);
        // The list has its own route name, "conversations", apart from "conversation" for a single
        // one, so the two do not mix in the log.
        const auto sent = emulator_.only(QStringLiteral("conversations"));
        QCOMPARE(sent.method, QByteArray("GET"));
        QCOMPARE(sent.path, QStringLiteral("/backend-api/conversations"));
        QCOMPARE(sent.query, query);
        QVERIFY(sent.body.isEmpty());
    }

    void oneConversationDecodesAndAnUnknownOneIsA404() {
        const auto conversation = awaitTask(api_->conversation(conversationId_));
        // The current node has to be a key of the mapping, or there would be no message to start
        // from.
        QVERIFY(conversation.mapping.contains(conversation.currentNode));
        // Checked before the second fetch, because only() gives an empty request once a route has
        // been asked more than once.
        QCOMPARE(emulator_.only(QStringLiteral("conversation")).path,
                 QStringLiteral("/backend-api/conversation/") + conversationId_);

        const auto failure = failureOf([&] { awaitTask(api_->conversation(QStringLiteral("no-such-id"))); });
        // The cast gives null when the failure is of another type, so it is verified before it is
        // used.
        const auto *error = as<APIError>(failure);
        QVERIFY(error);
        QCOMPARE(error->statusCode(), 404);
        QVERIFY(error->body().contains("detail"));
    }

    void titlesAndHidingSendTheirBodiesToTheirURLs() {
        // Fetched up front, while the conversation is still visible and has not been changed.
        const QString leaf = leafId();
        const auto title = awaitTask(api_->generateTitle(conversationId_, leaf));
        QVERIFY(title.title && !title.title->isEmpty());
        const auto generated = emulator_.only(QStringLiteral("genTitle"));
        QCOMPARE(generated.method, QByteArray("POST"));
        QCOMPARE(generated.path, QStringLiteral("/backend-api/conversation/gen_title/") + conversationId_);
        // The conversation goes in the path and only the message in the body.
        QCOMPARE(bodyObject(generated), QJsonObject({{QStringLiteral("message_id"), leaf}}));

        // Retitling (an empty title too) and hiding one go to the same URL; clearing to the plural.
        QCOMPARE(awaitTask(api_->update(QString(), conversationId_)).success, std::optional<bool>(true));
        // Deleting is a PATCH that sets is_visible to false, as the second logged update shows; no
        // DELETE is sent.
        QCOMPARE(awaitTask(api_->deleteConversation(conversationId_)).success, std::optional<bool>(true));
        QCOMPARE(awaitTask(api_->clearConversations()).success, std::optional<bool>(true));
        const auto updates = emulator_.server->requests(QStringLiteral("updateConversation"));
        // Guards the indexing below: a missing request fails here and does not read past the end
        // of the list.
        QCOMPARE(updates.size(), 2);
        const QString one = QStringLiteral("/backend-api/conversation/") + conversationId_;
        QCOMPARE(updates[0].method, QByteArray("PATCH"));
        QCOMPARE(updates[0].path, one);
        // An empty title is written as an empty string and not dropped from the body.
        QCOMPARE(bodyObject(updates[0]), QJsonObject({{QStringLiteral("title"), QString()}}));
        QCOMPARE(updates[1].method, QByteArray("PATCH"));
        QCOMPARE(updates[1].path, one);
        QCOMPARE(bodyObject(updates[1]), QJsonObject({{QStringLiteral("is_visible"), false}}));
        // Clearing is logged under a route of its own, so it does not count among the two updates
        // above.
        const auto all = emulator_.only(QStringLiteral("hideAll"));
        QCOMPARE(all.method, QByteArray("PATCH"));
        QCOMPARE(all.path, QStringLiteral("/backend-api/conversations"));
        QCOMPARE(bodyObject(all), QJsonObject({{QStringLiteral("is_visible"), false}}));
    }

    // Judging `success` is the caller's: a refusal in the body is returned, not thrown.
    void aChangeRefusedInTheBodyIsReturned() {
        // The status is 200 on purpose: the refusal is visible in the body alone, so nothing at
        // the HTTP level would make the call throw.
        emulator_.server->setFault(QStringLiteral("updateConversation"), fault([](Emulator::Fault &f) {
                                       f.status = 200;
                                       f.body = R"({"success": false, "detail": "Conversation is locked"})";
                                   }));
        const auto answer = awaitTask(api_->update(QStringLiteral("New"), conversationId_));
        QCOMPARE(answer.success, std::optional<bool>(false));
        QCOMPARE(answer.detail, std::optional<QString>(QStringLiteral("Conversation is locked")));
    }

    void feedbackWritesOnlyWhatIsPresent_data() {
        QTest::addColumn<std::optional<QList<MessageFeedbackRequest::Tag>>>("tags");
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<QStringList>("keys");
        using Tag = MessageFeedbackRequest::Tag;
        // The expected names are in alphabetical order because keysOf() sorts what was sent; a row
        // written in another order would fail.
        const QStringList always{"conversation_id", "message_id", "rating"};
        QTest::newRow("neither") << std::optional<QList<Tag>>() << std::optional<QString>() << always;
        // Presence decides, not content: an empty list and an empty text are both written, while
        // nullopt leaves the key out.
        QTest::newRow("empty tags, empty text")
            << std::optional<QList<Tag>>(QList<Tag>{}) << std::optional<QString>(QString())
            << QStringList{"conversation_id", "message_id", "rating", "tags", "text"};
        // The enumerator false_ has its underscore because false is a C++ keyword; on the wire it
        // is the string "false".
        QTest::newRow("two tags") << std::optional<QList<Tag>>(QList<Tag>{Tag::false_, Tag::notHelpful})
                                  << std::optional<QString>()
                                  << QStringList{"conversation_id", "message_id", "rating", "tags"};
    }
    void feedbackWritesOnlyWhatIsPresent() {
        QFETCH(std::optional<QList<MessageFeedbackRequest::Tag>>, tags);
        QFETCH(std::optional<QString>, text);
        QFETCH(QStringList, keys);
        const QString leaf = leafId();
        const auto answer =
            awaitTask(api_->feedback({conversationId_, leaf, MessageFeedbackRating::thumbsDown, tags, text}));
        QCOMPARE(answer.conversationId, conversationId_);
        QCOMPARE(answer.rating, MessageFeedbackRating::thumbsDown);
        const auto sent = emulator_.only(QStringLiteral("feedback"));
        QCOMPARE(sent.path, QStringLiteral("/backend-api/conversation/message_feedback"));
        const QJsonObject body = bodyObject(sent);
        QCOMPARE(keysOf(body), keys);
        QCOMPARE(body.value(QStringLiteral("rating")).toString(), QStringLiteral("thumbsDown"));
        // Reached by the two-tag row only. The tags are compared as strings, so a JSON boolean in
        // place of "false" would fail.
        if (tags && !tags->isEmpty())
            QCOMPARE(body.value(QStringLiteral("tags")).toArray(),
                     QJsonArray({QStringLiteral("false"), QStringLiteral("notHelpful")}));
        // QJsonValue(QString()) is an empty string, not null, so neither a null nor a missing text
        // passes.
        if (text)
            QCOMPARE(body.value(QStringLiteral("text")), QJsonValue(QString()));
    }

    void moderationSendsAllFourKeysWithTheDefaultModel() {
        const QString leaf = leafId();
        const auto verdict =
            awaitTask(api_->moderation({conversationId_, leaf, QStringLiteral("[flag] hello")}));
        // The emulator answers this input as flagged but not blocked, which shows that the two
        // flags are decoded separately.
        QCOMPARE(verdict.flagged, true);
        QCOMPARE(verdict.blocked, false);
        QVERIFY(!verdict.moderationId.isEmpty());
        const auto sent = emulator_.only(QStringLiteral("moderation"));
        QCOMPARE(sent.path, QStringLiteral("/backend-api/moderations"));
        // No model was passed, yet the key has to be in the body with the request type's default.
        QCOMPARE(bodyObject(sent), QJsonObject({{QStringLiteral("conversation_id"), conversationId_},
                                                {QStringLiteral("message_id"), leaf},
                                                {QStringLiteral("input"), QStringLiteral("[flag] hello")},
                                                {QStringLiteral("model"),
                                                 QString::fromLatin1(ModerationRequest::defaultModel)}}));
        // The fourth field overrides the default model, and the empty input shows that the key is
        // sent even without text.
        awaitTask(api_->moderation({conversationId_, leaf, QString(), QStringLiteral("moderation-2")}));
        const QJsonObject second =
            bodyObject(emulator_.server->requests(QStringLiteral("moderation")).last());
        QCOMPARE(second.value(QStringLiteral("input")), QJsonValue(QString()));
        QCOMPARE(second.value(QStringLiteral("model")).toString(), QStringLiteral("moderation-2"));
    }

    void suggestionsGoUnderTheConversationWithAWholeCount() {
        const QString leaf = leafId();
        const auto answer =
            awaitTask(api_->generateSuggestions(conversationId_, {leaf, QStringLiteral("qrm-3.5"), 2}));
        // The emulator returns as many suggestions as were asked for, here two.
        QCOMPARE(answer.suggestions.size(), 2);
        const auto sent = emulator_.only(QStringLiteral("suggestions"));
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.path, QStringLiteral("/backend-api/conversation/%1/experimental/generate_suggestions")
                                .arg(conversationId_));
        QCOMPARE(bodyObject(sent), QJsonObject({{QStringLiteral("message_id"), leaf},
                                                {QStringLiteral("model"), QStringLiteral("qrm-3.5")},
                                                {QStringLiteral("num_suggestions"), 2}}));
        // The quotes belong to the pattern: it finds a count written as a string but is not
        // tripped by a digit 2 inside an id.
        QVERIFY(!sent.body.contains("\"2\""));
    }

    // A 2xx whose body breaks the result type fails the whole call with the decoding error.
    void anAnswerThatBreaksItsTypeFailsTheCall_data() {
        // Names both the route that gets the planted body and, in the test below, the call that is
        // made.
        QTest::addColumn<QString>("route");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("list item without a title")
            << "conversations"
            << QByteArray(R"({"total": 1, "items": [{"id": "c", "create_time": "2024-01-01T00:00:00Z",
                              "update_time": "2024-01-01T00:00:00Z"}]})");
        QTest::newRow("conversation without moderation_results")
            << "conversation" << QByteArray(R"({"current_node": "n", "create_time": 1, "update_time": 1,
                                                "mapping": {}})");
        // The rating has no catch-all, so "ThumbsUp" does not pass for "thumbsUp".
        QTest::newRow("feedback rating in other letter case")
            << "feedback" << QByteArray(R"({"conversation_id": "c", "id": "f", "user_id": "u",
                                           "rating": "ThumbsUp", "content": "{}"})");
        QTest::newRow("feedback without content")
            << "feedback" << QByteArray(R"({"conversation_id": "c", "id": "f", "user_id": "u",
                                           "rating": "thumbsUp"})");
        QTest::newRow("moderation without moderation_id")
            << "moderation" << QByteArray(R"({"flagged": true, "blocked": false})");
        // The string "true" is not converted to a boolean.
        QTest::newRow("moderation flag as a string")
            << "moderation" << QByteArray(R"({"flagged": "true", "blocked": false, "moderation_id": "m"})");
        QTest::newRow("suggestions missing") << "suggestions" << QByteArray("{}");
        // The list is there, but a single element of the wrong type is enough to fail the call.
        QTest::newRow("a suggestion that is a number")
            << "suggestions" << QByteArray(R"({"suggestions": [1]})");
    }
    void anAnswerThatBreaksItsTypeFailsTheCall() {
        QFETCH(QString, route);
        QFETCH(QByteArray, body);
        // The fault applies to the named route alone, so the other routes, among them the one
        // leafId() uses, still answer normally.
        emulator_.server->setFault(route, fault([&](Emulator::Fault &f) {
                                       f.status = 200;
                                       f.body = body;
                                   }));
        // leafId() fetches the conversation. With the fault on that very route it would throw
        // here, outside failureOf(), so a fixed text stands in; that call does not use the leaf
        // anyway.
        const QString leaf = route == u"conversation" ? QStringLiteral("m") : leafId();
        // The last branch takes whatever route is left, which is "suggestions" today. A row for a
        // new route needs a branch of its own, or the planted body would never be fetched.
        const auto failure = failureOf([&] {
            if (route == u"conversations")
                awaitTask(api_->conversationList({0, 20, ConversationListRequestSortOrder::updated}));
            else if (route == u"conversation")
                awaitTask(api_->conversation(conversationId_));
            else if (route == u"feedback")
                awaitTask(api_->feedback({conversationId_, leaf, MessageFeedbackRating::thumbsUp, {}, {}}));
            else if (route == u"moderation")
                awaitTask(api_->moderation({conversationId_, leaf, QStringLiteral("hi")}));
            else
                awaitTask(api_->generateSuggestions(conversationId_, {leaf, QStringLiteral("qrm-3.5"), 2}));
        });
        // The type matters: a transport or status error would also fail the call but would not
        // show that the body was rejected.
        QVERIFY(as<DecodingError>(failure));
    }
};

// Registers the class; the moc include after it is needed because the Q_OBJECT class is defined in
// this .cpp file.
VANTREL_TEST_CLASS(ConversationEndpointsTest)
#include "ConversationEndpointsTest.moc"
