// The reader behind the real transport against the emulator's streamed replies: values while the body
// is still open, every odd thing a stream may carry, refusals, a reply cut short as the conversation
// stream reads it, and the three ways a stream stops early (the caller's cancel, a consumer that
// leaves, a cancel before the head).
#include "EventSourceTestSupport.h"

#include "API/ConversationStreamBodies.h"
#include "API/EmulatorClient.h"
#include "API/TransportError.h"
#include "Emulator/EventStreamBuilder.h"
#include "Platform/Json/JsonCoding.h"

#include "Support/Await.h"
#include "Support/TestMain.h"

#include <QTest>

using namespace EventSourceTestSupport;
using API::ConversationStreamResponse;
using Platform::AsyncStream;
using TestSupport::awaitTask;

namespace {

// Contains U+2028 and U+2029 on purpose. Unicode treats them as line and paragraph separators, but
// an event stream ends lines only at CR, LF or CR LF, so a reader that split there would tear an
// event apart.
const QString reply = QStringLiteral(
    "Lighthouses stand on coasts and islands. The tallest rises over a hundred metres, and on a clear "
    "night its light reaches ships thirty kilometres away \u2028 past\u2029 the reef.");

// The name given beside the decoding function appears in the log line for an event that cannot be
// decoded, which the broken JSON row counts.
EventSource::ValueDecoder<ConversationStreamResponse> replyDecoder() {
    return {QStringLiteral("ConversationStreamResponse"), [](QByteArrayView data) {
                return API::apiDecoder.decode<ConversationStreamResponse>(data.toByteArray());
            }};
}

// The text of a streamed reply, or its error.
QString textOf(const ConversationStreamResponse &response) {
    // A response without a message becomes a text with an error prefix, so an unexpected error
    // event shows up in the compared list. A message is expected to hold text content.
    if (!response.message)
        return QStringLiteral("error: ") + response.error.value_or(QString());
    return response.message->content.text()->parts().join(QString());
}

QStringList textsOf(const QList<ConversationStreamResponse> &responses) {
    QStringList texts;
    for (const auto &response : responses)
        texts << textOf(response);
    return texts;
}

// Joins the two steps under test: the opener returns status and body, and EventSource turns them
// into a stream of values or throws for a refusal. The parameters are taken by value because the
// coroutine still uses them after it has been suspended. The stop token goes to both steps, so a
// cancel works before and after the head.
QCoro::Task<AsyncStream<ConversationStreamResponse>> openReplies(std::shared_ptr<API::StreamOpener> opener,
                                                                 API::Request request, Logging::Log log,
                                                                 std::stop_token stop) {
    API::StreamedResponse response = co_await opener->open(std::move(request), stop);
    co_return co_await EventSource::EventSource({}, std::move(log))
        .objects(response.statusCode, std::move(response.body), replyDecoder(), stop);
}

using APITestSupport::fault;

// The question that request writes out as JSON, here as the API type, for the test that goes
// through the whole client.
API::ConversationStreamRequest lighthouseQuestion() {
    API::ConversationMessage user;
    user.id = QStringLiteral("user-1");
    user.content = API::TextContent::fromText(QStringLiteral("Tell me about lighthouses."));
    return API::ConversationStreamRequest(std::nullopt, QStringLiteral("root-1"),
                                          API::ConversationStreamRequestAction::next, user,
                                          QStringLiteral("qrm-3.5"), std::nullopt, false);
}

} // namespace

class EventSourceEmulatorTest : public QObject {
    Q_OBJECT

    APITestSupport::EmulatorClient emulator_;
    std::shared_ptr<CapturingLogger> logger_;

    // Written out by hand and sent without the API client. It reads the emulator's current address
    // and token, so it can be used only after init has started the emulator.
    API::Request request() const {
        API::Request request;
        request.url = QUrl(emulator_.server->backendBaseUrl().toString() + QStringLiteral("/conversation"));
        request.method = "POST";
        request.headers = {{"Content-Type", "application/json"},
                           {"Accept", "text/event-stream"},
                           {"TVK-Client-Type", "ios"},
                           {"TVK-Device-Id", "DEVICE-1"},
                           {"Authorization", "Bearer " + emulator_.tokens->value.toUtf8()},
                           {"Cache-Control", "no-cache"}};
        request.body = R"({"action": "next", "parent_message_id": "root-1", "model": "qrm-3.5",
            "history_and_training_disabled": false, "messages": [{"id": "user-1", "author": {"role": "user"},
            "content": {"content_type": "text", "parts": ["Tell me about lighthouses."]}}]})";
        return request;
    }

    // Queues the reply before sending the request and waits until the stream is open, with its
    // values still to be read. A refusal, or a cancel before the head, leaves here as an
    // exception.
    AsyncStream<ConversationStreamResponse> open(std::stop_token stop = {}) {
        emulator_.server->queueReply(reply);
        return awaitTask(openReplies(std::make_shared<API::StreamOpener>(emulator_.manager), request(),
                                     Logging::Log(logger_), stop));
    }

    // Returns the exception that open threw, so the test can examine its type and fields; null
    // means the stream opened.
    std::exception_ptr refusal(std::stop_token stop = {}) {
        try {
            open(stop);
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    }

    Drained<ConversationStreamResponse> readAll() { return awaitTask(drain(open())); }

private slots:
    // Qt Test calls this before each test and each data row, so the log lines counted in a row
    // come from that row alone.
    void init() {
        emulator_.start();
        QVERIFY(emulator_.server->isListening());
        logger_ = std::make_shared<CapturingLogger>();
    }
    void cleanup() { emulator_.stop(); }

    // Whatever the stream carries besides the replies, and however it is cut, the values are the
    // reply's growing prefixes, each once.
    void repliesSurviveWhatStreamsCarry_data() {
        // Each row carries a function that changes the emulator's stream settings, and the number
        // of events that must be skipped with a log line.
        QTest::addColumn<std::function<void(Emulator::StreamKnobs &)>>("knobs");
        QTest::addColumn<int>("undecodable");
        using K = Emulator::StreamKnobs;
        QTest::newRow("plain") << std::function([](K &) {}) << 0;
        QTest::newRow("CR LF") << std::function([](K &k) { k.crlf = true; }) << 0;
        // Single bytes also part CR from LF. The reader must not take the late LF for a second
        // line end, since an empty line closes an event.
        QTest::newRow("one byte at a time, CR LF") << std::function([](K &k) {
            k.crlf = true;
            k.splitBytes = 1;
            k.splitDelayMs = 0;
        }) << 0;
        // Pieces of seven bytes do not line up with the lines, so field names and values arrive
        // split.
        QTest::newRow("odd cuts") << std::function([](K &k) { k.splitBytes = 7; }) << 0;
        QTest::newRow("pings") << std::function([](K &k) { k.pingEvery = 2; }) << 0;
        QTest::newRow("comments, ids, retry, no [DONE]") << std::function([](K &k) {
            k.comments = true;
            k.idAndRetry = true;
            k.done = false;
        }) << 0;
        // The broken event costs one log line and no value: the expected texts are the same as in
        // the other rows.
        QTest::newRow("broken JSON") << std::function([](K &k) { k.invalidJsonAfter = 2; }) << 1;
    }
    void repliesSurviveWhatStreamsCarry() {
        QFETCH(std::function<void(Emulator::StreamKnobs &)>, knobs);
        QFETCH(int, undecodable);
        emulator_.server->updateKnobs([&](Emulator::Knobs &k) { knobs(k.stream); });
        const auto drained = readAll();
        QVERIFY(!drained.error);
        const QStringList texts = textsOf(drained.values);
        // Each value holds the whole text so far, not just the newest piece. The list is computed
        // with the emulator's own chunk size, so it stays right if that setting changes.
        QCOMPARE(texts, Emulator::EventStreamBuilder::prefixes(reply, 0,
                                                               emulator_.server->knobs().stream.chunkChars));
        const QString line = QStringLiteral(
            "info: Could not decode the expected object ConversationStreamResponse. Continuing.");
        QCOMPARE(logger_->lines().count(line), undecodable);
    }

    // The body stays open, yet every value arrives; the caller's cancel then ends the stream without an
    // error and the emulator sees the connection go.
    void valuesComeBeforeTheBodyEndsAndACancelStopsTheTransfer() {
        emulator_.server->setFault(QStringLiteral("stream"),
                                   fault([](Emulator::Fault &f) { f.holdOpen = true; }));
        std::stop_source stop;
        auto stream = open(stop.get_token());
        // The chunk size of 24 has to agree with the emulator's setting. A smaller number here
        // would expect more values than are sent, and the loop would wait on a body that stays
        // open.
        const int expected = Emulator::EventStreamBuilder::prefixes(reply, 0, 24).size();
        for (int i = 0; i < expected; ++i)
            QVERIFY(awaitTask(stream.next()));
        // The connection is still open after the last value, which shows that the values did not
        // wait for the end of the body.
        QCOMPARE(emulator_.server->openConnections(), 1);
        // The timer fires while the next call is waiting, so the stop meets a pending read. That
        // read must end with no value and without an exception.
        QTimer::singleShot(20, [&stop] { stop.request_stop(); });
        QCOMPARE(awaitTask(stream.next()), std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(emulator_.server->openConnections(), 0, TestSupport::eventWaitMs);
    }

    // A consumer that takes one value and leaves stops the transfer of a reply still being written.
    void aConsumerThatLeavesStopsTheTransfer() {
        emulator_.server->updateKnobs([](Emulator::Knobs &k) { k.stream.paceMs = 100; });
        {
            // The stream lives only in this block. No stop token is passed, so its destruction is
            // the only thing that can tell the transport to close the connection.
            auto stream = open();
            QVERIFY(awaitTask(stream.next()));
            QCOMPARE(emulator_.server->openConnections(), 1);
        }
        QTRY_COMPARE_WITH_TIMEOUT(emulator_.server->openConnections(), 0, TestSupport::eventWaitMs);
    }

    // Read as the conversation stream, whose replies close with "[DONE]": a reply cut after two
    // events ends with the lost connection after them, whether the transport notices the cut or
    // reports a normal end; a body that ends without its closing line stands for the latter.
    void aDroppedConnectionEndsTheStreamWithItsError_data() {
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<int>("delivered");
        // Events that arrived before the loss still count: the first row expects two values and
        // the second all of them, both followed by the same error.
        const int all = Emulator::EventStreamBuilder::prefixes(reply, 0, 24).size();
        QTest::newRow("connection dropped after two events") << true << 2;
        QTest::newRow("every event, then the end without [DONE]") << false << all;
    }
    void aDroppedConnectionEndsTheStreamWithItsError() {
        QFETCH(bool, dropped);
        QFETCH(int, delivered);
        if (dropped)
            emulator_.server->setFault(QStringLiteral("stream"),
                                       fault([](Emulator::Fault &f) { f.dropAfterEvents = 2; }));
        else
            emulator_.server->updateKnobs([](Emulator::Knobs &k) { k.stream.done = false; });
        emulator_.server->queueReply(reply);
        // Uses the client and not openReplies, because only the conversation stream insists on the
        // closing [DONE]. Read through EventSource alone, a body without it ends with no error, as
        // a row of repliesSurviveWhatStreamsCarry shows.
        const auto api = emulator_.client();
        const auto drained = awaitTask(drain(awaitTask(api->streamingConversation(lighthouseQuestion()))));
        QCOMPARE(textsOf(drained.values),
                 Emulator::EventStreamBuilder::prefixes(reply, 0, 24).first(delivered));
        const auto error = as<API::TransportError>(drained.error);
        QVERIFY(error);
        QCOMPARE(error->kind(), API::TransportError::Kind::connectionLost);
    }

    void refusalsAreThrownWithTheirBody() {
        const QByteArray body = R"({"detail": "Too many requests in 1 hour. Try again later."})";
        emulator_.server->setFault(QStringLiteral("stream"), fault([&](Emulator::Fault &f) {
                                       f.status = 429;
                                       f.body = body;
                                   }));
        // The refusal comes from opening the stream, before any value could be read.
        const std::exception_ptr failure = refusal();
        const auto error = as<EventSource::EventSourceError>(failure);
        QVERIFY(error);
        QCOMPARE(error->kind(), EventSource::EventSourceError::Kind::httpError);
        QCOMPARE(error->statusCode(), 429);
        // The body comes back unchanged and marked as complete, so a caller can still take the
        // detail text from it.
        QCOMPARE(error->body(), body);
        QVERIFY(!error->isBodyTruncated());
    }

    void aCancelBeforeTheHeadIsThrown() {
        // The head is held back for 5000 ms and the stop comes after 50 ms, so the cancel falls
        // into the wait for the head.
        emulator_.server->setFault(QStringLiteral("stream"),
                                   fault([](Emulator::Fault &f) { f.delayMs = 5000; }));
        std::stop_source stop;
        QTimer::singleShot(50, [&stop] { stop.request_stop(); });
        const std::exception_ptr failure = refusal(stop.get_token());
        // With no stream to end yet, the cancel is thrown; once the stream is open, the same
        // cancel just ends it.
        QVERIFY(as<Platform::CancelledError>(failure));
        QTRY_COMPARE_WITH_TIMEOUT(emulator_.server->openConnections(), 0, TestSupport::eventWaitMs);
    }
};

VANTREL_TEST_CLASS(EventSourceEmulatorTest)
#include "EventSourceEmulatorTest.moc"
