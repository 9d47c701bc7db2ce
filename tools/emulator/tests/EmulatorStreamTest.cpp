// The streamed reply over real sockets: events reach the client one by one while the body is still
// open, the whole reply is kept in the conversation, and the stream knobs and faults reach the wire.
#include "Support/Await.h"
#include "Support/TestMain.h"
#include "TestClient.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Emulator;

namespace {

QJsonObject userMessage(const QString &id, const QString &text) {
    return QJsonObject{{"id", id},
                       {"author", QJsonObject{{"role", "user"}}},
                       {"content", QJsonObject{{"content_type", "text"}, {"parts", QJsonArray{text}}}}};
}

// The message id is "user-" plus the first eight characters of text: "How do lighthouses work?"
// gives "user-How do l", which the tests later look up in the stored conversation. Two texts that
// agree in those eight characters get the same id. The default parent "root-1" is the node that a
// new conversation's first message hangs from.
QJsonObject nextRequest(const QString &text, const QString &conversationId = {},
                        const QString &parent = "root-1") {
    QJsonObject body{{"action", "next"},
                     {"parent_message_id", parent},
                     {"model", "qrm-3.5"},
                     {"history_and_training_disabled", false},
                     {"messages", QJsonArray{userMessage("user-" + text.left(8), text)}}};
    // The key is left out for a new conversation instead of being sent empty; the id the server
    // picks is then read back from the stream.
    if (!conversationId.isEmpty())
        body.insert("conversation_id", conversationId);
    return body;
}

// The messages of the data lines that carry one, in order.
QList<QJsonObject> replyMessages(const QByteArray &body) {
    QList<QJsonObject> messages;
    for (const StreamEvent &event : parseEventStream(body)) {
        const QJsonObject response = QJsonDocument::fromJson(event.data).object();
        // The closing "[DONE]" is not JSON, so it parses to an empty object and drops out here, as
        // does a data line that has only half arrived. Pings are dropped by their event name.
        if (event.event.isEmpty() && response.value("message").isObject())
            messages.append(response.value("message").toObject());
    }
    return messages;
}

// Reads the first part alone. A message without parts gives an empty string.
QString textOf(const QJsonObject &message) {
    return message.value("content").toObject().value("parts").toArray().first().toString();
}

} // namespace

// Each test runs against its own server and signed-in client, so knobs, faults, queued replies and
// conversations set up in one test cannot leak into the next.
class EmulatorStreamTest : public QObject {
    Q_OBJECT
    std::unique_ptr<Server> server;
    // Declared after the server so that it is destroyed first, as it keeps a pointer to it.
    std::unique_ptr<TestClient> client;

    // Blocks until the reply ends or the wait runs out, so it suits only replies that end by
    // themselves. Tests that look at a body while it is open post through the client's manager
    // instead.
    Response stream(const QJsonObject &body) {
        QNetworkRequest request = client->request(client->api("/conversation"));
        request.setRawHeader("Accept", "text/event-stream");
        return client->send(request, "POST", QJsonDocument(body).toJson());
    }

private slots:
    // Qt Test runs this before every test function and before each row of a data-driven one, so a
    // row may change the client, for instance by clearing its token.
    void init() {
        server = std::make_unique<Server>();
        client = std::make_unique<TestClient>(*server);
        client->signIn();
    }
    void cleanup() {
        client.reset();
        server.reset();
    }

    void eventsArriveBeforeTheBodyEnds() {
        // The second event is a minute away: whatever arrives before it arrived on its own.
        server->updateKnobs([](Knobs &knobs) {
            knobs.stream.paceMs = 60000;
            // Sets the length of the first piece of text, which is compared with 5 below.
            knobs.stream.chunkChars = 5;
        });
        QNetworkRequest request = client->request(client->api("/conversation"));
        std::unique_ptr<QNetworkReply> reply(
            client->manager.post(request, QJsonDocument(nextRequest("Tides")).toJson()));
        QByteArray received;
        // Events need not line up with network reads, so the bytes are gathered and the whole
        // buffer is parsed again on each check.
        QObject::connect(reply.get(), &QNetworkReply::readyRead, [&] { received += reply->readAll(); });
        QTRY_COMPARE_WITH_TIMEOUT(replyMessages(received).size(), 1, TestSupport::eventWaitMs);
        // With one message in hand the reply must still be running; a server that buffered the
        // body would have delivered nothing by now.
        QVERIFY(!reply->isFinished());
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QVERIFY(reply->rawHeader("Content-Type").startsWith("text/event-stream"));
        QCOMPARE(textOf(replyMessages(received).first()).size(), 5);
        // Ends the request here, as the next event would otherwise be a minute off.
        reply->abort();
    }

    // The counterpart of the paced test: here the whole reply is sent, and only the end of the
    // body is withheld. A client therefore has to take "[DONE]" as the end, not the closing of the
    // connection.
    void everyEventArrivesWhileTheBodyIsHeldOpen() {
        Fault hold;
        hold.holdOpen = true;
        server->setFault("stream", hold);
        // Fixes the text, so that the last message can be compared in full.
        server->queueReply("Short and **sweet**.");
        std::unique_ptr<QNetworkReply> reply(client->manager.post(
            client->request(client->api("/conversation")), QJsonDocument(nextRequest("Hi")).toJson()));
        QByteArray received;
        QObject::connect(reply.get(), &QNetworkReply::readyRead, [&] { received += reply->readAll(); });
        QTRY_VERIFY_WITH_TIMEOUT(received.endsWith("data: [DONE]\n\n"), TestSupport::eventWaitMs);
        QVERIFY(!reply->isFinished());
        QCOMPARE(textOf(replyMessages(received).last()), QStringLiteral("Short and **sweet**."));
        reply->abort();
    }

    // Each message carries the whole text so far, not just the new piece, so every text must begin
    // with the one before it. The second half then reads the conversation back and checks that
    // what was streamed is what was stored.
    void replyGrowsAndIsKept() {
        const Response response = stream(nextRequest("How do lighthouses work?"));
        QCOMPARE(response.error, QNetworkReply::NoError);
        const QList<QJsonObject> messages = replyMessages(response.body);
        // Makes sure the loop below has several steps to compare; with a single message it would
        // pass without checking anything.
        QVERIFY(messages.size() > 3);
        for (qsizetype i = 1; i < messages.size(); ++i) {
            QCOMPARE(messages[i].value("id"), messages[0].value("id"));
            QVERIFY(textOf(messages[i]).startsWith(textOf(messages[i - 1])));
            // isNull() is false for a missing key, so the unfinished messages must carry
            // "end_turn" as an explicit null.
            QVERIFY(messages[i - 1].value("end_turn").isNull());
        }
        const QJsonObject last = messages.last();
        QCOMPARE(last.value("end_turn").toBool(), true);
        QCOMPARE(
            last.value("metadata").toObject().value("finish_details").toObject().value("type").toString(),
            "stop");
        QVERIFY(response.body.endsWith("data: [DONE]\n\n"));

        // The request named no conversation, so the id comes from the first event, which has to
        // carry it already.
        const QString conversationId = QJsonDocument::fromJson(parseEventStream(response.body).first().data)
                                           .object()
                                           .value("conversation_id")
                                           .toString();
        const QJsonObject conversation = client->get(client->api("/conversation/" + conversationId)).json();
        QCOMPARE(conversation.value("current_node"), last.value("id"));
        const QJsonObject mapping = conversation.value("mapping").toObject();
        // Compares whole objects: the stored message must equal the last streamed one in every
        // field, not only in its text.
        QCOMPARE(mapping.value(last.value("id").toString()).toObject().value("message").toObject(), last);
        QCOMPARE(mapping.value(last.value("id").toString()).toObject().value("parent").toString(),
                 "user-How do l");
        // The user's message must be the only child of the root, and the reply hangs below that
        // message: root-1, then "user-How do l", then the reply.
        QCOMPARE(mapping.value("root-1").toObject().value("children").toArray(), QJsonArray{"user-How do l"});

        const QJsonArray items = client->get(client->api("/conversations?offset=0&limit=20&order=updated"))
                                     .json()
                                     .value("items")
                                     .toArray();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().toObject().value("id").toString(), conversationId);
        QCOMPARE(items.first().toObject().value("title").toString(), "New chat");
    }

    // Walks one conversation through three requests that take the queued replies in order: an
    // answer, a second answer to the same question, and an addition to that second answer.
    void regenerateAndContinue() {
        server->queueReply("First answer.");
        server->queueReply("Second answer.");
        server->queueReply(" And more.");
        const Response first = stream(nextRequest("Question"));
        const QString conversationId = QJsonDocument::fromJson(parseEventStream(first.body).first().data)
                                           .object()
                                           .value("conversation_id")
                                           .toString();
        const QString userId = "user-Question";

        // Sends the same message id under the same parent, now inside the existing conversation,
        // so the new answer becomes a sibling of the first one and not the start of another
        // exchange.
        QJsonObject variant = nextRequest("Question", conversationId);
        variant.insert("action", "variant");
        const QList<QJsonObject> regenerated = replyMessages(stream(variant).body);
        QCOMPARE(textOf(regenerated.last()), QStringLiteral("Second answer."));

        const QString replyId = regenerated.last().value("id").toString();
        // Carries no messages: the parent is the reply to be extended, not a message of the
        // user's.
        const QJsonObject continued{{"action", "continue"},
                                    {"conversation_id", conversationId},
                                    {"parent_message_id", replyId},
                                    {"model", "qrm-3.5"},
                                    {"history_and_training_disabled", false}};
        const QList<QJsonObject> more = replyMessages(stream(continued).body);
        // A continued reply keeps its id and its earlier text, so "Second answer." grows into
        // "Second answer. And more." within the same node.
        QCOMPARE(more.first().value("id").toString(), replyId);
        QCOMPARE(textOf(more.last()), QStringLiteral("Second answer. And more."));

        const QJsonObject mapping =
            client->get(client->api("/conversation/" + conversationId)).json().value("mapping").toObject();
        QCOMPARE(mapping.value(userId).toObject().value("children").toArray().size(), 2); // two branches
        // The continuation was written into the reply itself, so no child was added under it.
        QCOMPARE(mapping.value(replyId).toObject().value("children").toArray().size(), 0);
    }

    void extrasReachTheWire() {
        server->queueReply("Hello there");
        // The baseline is taken before the knobs change. Both requests get the same queued text,
        // so any difference in the parsed messages would come from the extras.
        const QList<QJsonObject> plain = replyMessages(stream(nextRequest("A")).body);
        server->queueReply("Hello there");
        server->updateKnobs([](Knobs &knobs) {
            knobs.stream.crlf = true;
            // Three bytes are shorter than any of the event lines, so lines, and at times the CR
            // and LF of one line end, are split between writes.
            knobs.stream.splitBytes = 3;
            knobs.stream.splitDelayMs = 0;
            knobs.stream.pingEvery = 1;
            knobs.stream.comments = true;
            knobs.stream.idAndRetry = true;
        });
        const Response response = stream(nextRequest("B"));
        QCOMPARE(response.error, QNetworkReply::NoError);
        QVERIFY(response.body.contains("\r\nevent: ping\r\n"));
        QVERIFY(response.body.contains("\r\nid: 1\r\n"));
        // Equal counts mean that each LF has a CR before it, so no bare LF is left anywhere in the
        // body.
        QCOMPARE(response.body.count('\n'), response.body.count("\r\n"));
        const QList<QJsonObject> extras = replyMessages(response.body);
        // Pings, comments, ids and retry lines must not add or hide a message for a reader that
        // skips them.
        QCOMPARE(extras.size(), plain.size());
        QCOMPARE(textOf(extras.last()), textOf(plain.last()));
    }

    void dropAfterEvents() {
        // Small pieces spread the reply over more events, so that the cut after two of them falls
        // before its end.
        server->updateKnobs([](Knobs &knobs) { knobs.stream.chunkChars = 4; });
        Fault drop;
        drop.dropAfterEvents = 2;
        server->setFault("stream", drop);
        const Response response = stream(nextRequest("Cut me off"));
        // The response head had arrived before the connection was cut, so the status is still 200.
        // Only the error tells this reply from a complete one, and the two events that came
        // through stay readable.
        QCOMPARE(response.status, 200);
        QCOMPARE(response.error, QNetworkReply::RemoteHostClosedError);
        QCOMPARE(replyMessages(response.body).size(), 2);
    }

    void historyOffIsNotListed() {
        QJsonObject body = nextRequest("Private");
        body.insert("history_and_training_disabled", true);
        const Response response = stream(body);
        const QString id = QJsonDocument::fromJson(parseEventStream(response.body).first().data)
                               .object()
                               .value("conversation_id")
                               .toString();
        // The conversation can still be fetched by its id; it is only the list, and its total,
        // that leave it out.
        QCOMPARE(client->get(client->api("/conversation/" + id)).status, 200);
        QCOMPARE(client->get(client->api("/conversations")).json().value("total").toInt(), 0);
    }

    // A conversation whose model was never chosen asks for the service's long-standing default,
    // which the models list does not show.
    void theUnlistedDefaultModelIsServed() {
        QJsonObject body = nextRequest("Hello");
        body.insert("model", "text-corvane-002-render");
        const Response response = stream(body);
        QCOMPARE(response.error, QNetworkReply::NoError);
        QVERIFY(!replyMessages(response.body).isEmpty());
    }

    void refusedBeforeStreaming_data() {
        QTest::addColumn<QJsonObject>("change"); // keys to set on a valid request; null removes
        QTest::addColumn<int>("status");
        QTest::newRow("no model") << QJsonObject{{"model", QJsonValue()}} << 422;
        QTest::newRow("unknown model") << QJsonObject{{"model", "qrm-9"}} << 400;
        // Differs from the valid action only in its capital letter, so actions are matched by
        // exact case.
        QTest::newRow("unknown action") << QJsonObject{{"action", "Next"}} << 422;
        QTest::newRow("history flag missing")
            << QJsonObject{{"history_and_training_disabled", QJsonValue()}} << 422;
        QTest::newRow("next without message") << QJsonObject{{"messages", QJsonValue()}} << 422;
        QTest::newRow("assistant message sent")
            << QJsonObject{{"messages",
                            QJsonArray{QJsonObject{{"id", "a"},
                                                   {"author", QJsonObject{{"role", "assistant"}}},
                                                   {"content", QJsonObject{{"content_type", "text"},
                                                                           {"parts", QJsonArray{"x"}}}}}}}}
            << 422;
        QTest::newRow("unknown conversation") << QJsonObject{{"conversation_id", "nope"}} << 404;
        // Without a conversation id there is no reply to extend. The messages are removed as well,
        // so the request has the usual shape of a continue.
        QTest::newRow("new conversation continued")
            << QJsonObject{{"action", "continue"}, {"messages", QJsonValue()}} << 400;
        // Not a field of the request: the test takes this key as an order to drop the client's
        // token.
        QTest::newRow("no token") << QJsonObject{{"signed out", true}} << 401;
    }
    void refusedBeforeStreaming() {
        QFETCH(QJsonObject, change);
        QFETCH(int, status);
        QJsonObject body = nextRequest("Hello");
        for (auto it = change.begin(); it != change.end(); ++it) {
            if (it.key() == u"signed out")
                client->accessToken.clear();
            else if (it->isNull())
                body.remove(it.key());
            else
                body.insert(it.key(), *it);
        }
        const Response response = stream(body);
        QCOMPARE(response.status, status);
        // A refusal is a plain JSON answer with a "detail" text, not an event stream that reports
        // an error.
        QCOMPARE(response.header("Content-Type"), QByteArray("application/json"));
        QVERIFY(!response.json().value("detail").toString().isEmpty());
        // A refused request must not leave a conversation behind.
        QCOMPARE(client->get(client->api("/conversations")).json().value("total").toInt(), 0);
    }

    void unknownParentInExistingConversation() {
        // The conversation exists, so the parent is the only thing wrong. That answers 400, where
        // an unknown conversation answers 404.
        const QString id = server->seedConversation("Seeded", {"one"});
        const Response response = stream(nextRequest("Two", id, "no-such-node"));
        QCOMPARE(response.status, 400);
    }
};

VANTREL_TEST_CLASS(EmulatorStreamTest)
#include "EmulatorStreamTest.moc"
