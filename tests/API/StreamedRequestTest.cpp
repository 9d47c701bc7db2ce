// Streamed replies through the client against the emulator: the request as sent, values while the
// reply is written, refusals mapped to the client's errors, a token that cannot be had, a dropped
// connection, a redirect whose own body never ends, and the consumer's cancel before the head and
// while the body streams. Against a
// hostile server: a consumer that stops pulling pauses the server, and a body that stops
// decompressing fails the stream.
#include "API/ConversationStreamBodies.h"
#include "EmulatorClient.h"
#include "Support/Await.h"
#include "Support/FakeRequestMaker.h"
#include "Support/HostileServer.h"
#include "Support/TestMain.h"

#include <QTest>
#include <QTimer>

using namespace API;
using namespace APITestSupport;
using TestSupport::awaitTask;
using TestSupport::HostileReply;
using TestSupport::HostileServer;
using TestSupport::TokenRefused;

namespace {

ConversationStreamRequest newMessage(const QString &text) {
    ConversationMessage user;
    user.id = QStringLiteral("user-1");
    user.content = TextContent::fromText(text);
    return ConversationStreamRequest(std::nullopt, QStringLiteral("root-1"),
                                     ConversationStreamRequestAction::next, user, QStringLiteral("qrm-3.5"),
                                     std::nullopt, false);
}

QString textOf(const ConversationStreamResponse &response) {
    return response.message ? response.message->content.text()->parts().join(QString()) : QString();
}

QList<ConversationStreamResponse> drain(Platform::AsyncStream<ConversationStreamResponse> &stream) {
    QList<ConversationStreamResponse> values;
    while (auto value = awaitTask(stream.next()))
        values.append(*value);
    return values;
}

// Answers every request with something that is not an HTTP response.
class NotHTTPOpener final : public StreamOpenerType {
    class Body final : public ResponseBodyStream {
    public:
        QCoro::Task<std::optional<QByteArray>> read(std::stop_token) override {
            std::optional<QByteArray> chunk;
            if (!sent_)
                chunk = QByteArrayLiteral("220 mail.example ESMTP");
            sent_ = true;
            co_return chunk;
        }

    private:
        bool sent_ = false;
    };

public:
    QCoro::Task<StreamedResponse> open(Request, std::stop_token) override {
        co_return StreamedResponse{std::nullopt, {}, std::make_unique<Body>()};
    }
};

} // namespace

class StreamedRequestTest : public QObject {
    Q_OBJECT

    EmulatorClient emulator_;

    Platform::AsyncStream<ConversationStreamResponse> open(API::API &api, const QString &text,
                                                           std::stop_token stop = {}) {
        return awaitTask(api.streamingConversation(newMessage(text), stop));
    }

    // The real client with its backend at server.
    std::unique_ptr<API::API> clientOf(const HostileServer &server) {
        Platform::DeploymentConfig deployment;
        deployment.backendOrigin = server.url().adjusted(QUrl::RemovePath);
        return std::make_unique<API::API>(std::make_shared<RequestMaker>(emulator_.manager),
                                          std::make_shared<StreamOpener>(emulator_.manager), emulator_.tokens,
                                          emulator_.settings->customBaseURL(), deployment,
                                          QStringLiteral("DEVICE-1"));
    }

private slots:
    void init() { emulator_.start(); }
    void cleanup() { emulator_.stop(); }

    void postsTheRequestWithItsSevenHeadersAndStreamsTheReply() {
        emulator_.server->queueReply(QStringLiteral("The tallest lighthouse stands in Jeddah."));
        auto api = emulator_.client();
        auto stream = open(*api, QStringLiteral("Which lighthouse is the tallest?"));
        const auto values = drain(stream);
        QVERIFY(values.size() > 1);
        QCOMPARE(textOf(values.last()), QStringLiteral("The tallest lighthouse stands in Jeddah."));
        QCOMPARE(api->lastAPIResponse().get(), std::nullopt); // streamed replies are never recorded

        const auto sent = emulator_.only(QStringLiteral("stream"));
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.path, QStringLiteral("/backend-api/conversation"));
        const QList<QPair<QByteArray, QByteArray>> expected{
            {"Content-Type", "application/json"},
            {"Accept", "text/event-stream"},
            {"User-Agent", API::API::userAgent().toUtf8()},
            {"TVK-Client-Type", "ios"},
            {"TVK-Device-Id", "DEVICE-1"},
            {"Authorization", "Bearer " + emulator_.tokens->value.toUtf8()},
            {"Cache-Control", "no-cache"},
        };
        // Ours in wire order; the transport's own (Host, Connection, ...) left out.
        QList<QPair<QByteArray, QByteArray>> ours;
        for (const auto &[key, value] : sent.headers) {
            for (const auto &header : expected) {
                if (key.compare(header.first, Qt::CaseInsensitive) == 0)
                    ours.append({header.first, value});
            }
        }
        QCOMPARE(ours, expected);
        QCOMPARE(bodyObject(sent).value(QStringLiteral("parent_message_id")).toString(),
                 QStringLiteral("root-1"));
    }

    void theStaffOverrideMovesTheStreamToo() {
        emulator_.settings->setCustomBaseURL(emulator_.stagingBase());
        auto api = emulator_.client();
        auto stream = open(*api, QStringLiteral("Hello"));
        QVERIFY(!drain(stream).isEmpty());
        QVERIFY(emulator_.only(QStringLiteral("stream")).header("Host").startsWith("localhost:"));
    }

    // A decorated stream (pings, comments, ids, CR LF, broken JSON, small transfer chunks) yields the
    // same values as a plain one.
    void keepAlivesCommentsAndBrokenLinesAddNoValues() {
        auto api = emulator_.client();
        emulator_.server->queueReply(QStringLiteral("One two three four five six seven eight."));
        auto plain = open(*api, QStringLiteral("Count"));
        const auto expected = drain(plain);

        emulator_.server->updateKnobs([](Emulator::Knobs &knobs) {
            knobs.stream.pingEvery = 1;
            knobs.stream.comments = true;
            knobs.stream.idAndRetry = true;
            knobs.stream.crlf = true;
            knobs.stream.invalidJsonAfter = 1;
            knobs.stream.splitBytes = 7;
            knobs.stream.splitDelayMs = 0;
        });
        emulator_.server->queueReply(QStringLiteral("One two three four five six seven eight."));
        auto decorated = open(*api, QStringLiteral("Count"));
        const auto values = drain(decorated);
        QCOMPARE(values.size(), expected.size());
        for (qsizetype i = 0; i < values.size(); ++i)
            QCOMPARE(textOf(values[i]), textOf(expected[i]));
    }

    void aRefusalThrowsTheClientsErrorWithTheBody_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("hasText");
        QTest::newRow("401 with a JSON body") << 401 << QByteArray(R"({"detail": "Unauthorized"})") << true;
        QTest::newRow("500 with a body that is not UTF-8") << 500 << QByteArray("\xff\xfe\x80 oops") << false;
    }
    void aRefusalThrowsTheClientsErrorWithTheBody() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, hasText);
        emulator_.server->setFault(QStringLiteral("stream"), fault([&](Emulator::Fault &f) {
                                       f.status = status;
                                       f.body = body;
                                   }));
        auto api = emulator_.client();
        const auto failure = failureOf([&] { open(*api, QStringLiteral("Hello")); });
        const auto *error = as<APIError>(failure);
        QVERIFY(error);
        QCOMPARE(error->kind(), APIError::Kind::code);
        QCOMPARE(error->statusCode(), status);
        QCOMPARE(error->body(), body);
        QCOMPARE(error->bodyText().has_value(), hasText);
        if (hasText)
            QCOMPARE(*error->bodyText(), QString::fromUtf8(body));
        QCOMPARE(error->requestId(), std::nullopt); // a streamed request reads no request id
        QCOMPARE(error->url(), std::optional<QUrl>(api->url({"conversation"})));
        QCOMPARE(api->lastAPIResponse().get(), std::nullopt);
    }

    void aResponseThatIsNotHTTPThrowsNotHTTPResponse() {
        Platform::DeploymentConfig deployment;
        deployment.backendOrigin = emulator_.server->origin();
        API::API api(std::make_shared<TestSupport::FakeRequestMaker>(), std::make_shared<NotHTTPOpener>(),
                     emulator_.tokens, std::nullopt, deployment, QStringLiteral("DEVICE-1"));
        const auto failure = failureOf([&] { open(api, QStringLiteral("Hello")); });
        const auto *error = as<APIError>(failure);
        QVERIFY(error);
        QCOMPARE(error->kind(), APIError::Kind::notHTTPResponse);
    }

    void aTokenThatCannotBeHadSendsNothing() {
        emulator_.tokens->failure = std::make_exception_ptr(TokenRefused());
        auto api = emulator_.client();
        QVERIFY(as<TokenRefused>(failureOf([&] { open(*api, QStringLiteral("Hello")); })));
        QVERIFY(emulator_.server->requests(QStringLiteral("stream")).isEmpty());
    }

    void aDroppedConnectionEndsTheStreamWithTheTransportError() {
        emulator_.server->setFault(QStringLiteral("stream"),
                                   fault([](Emulator::Fault &f) { f.dropAfterEvents = 1; }));
        auto api = emulator_.client();
        auto stream = open(*api, QStringLiteral("Tell me a long story about lighthouses"));
        QList<ConversationStreamResponse> values;
        const auto failure = failureOf([&] {
            while (auto value = awaitTask(stream.next()))
                values.append(*value);
        });
        QCOMPARE(values.size(), 1);
        const auto *error = as<TransportError>(failure);
        QVERIFY(error);
        QCOMPARE(error->kind(), TransportError::Kind::connectionLost);
    }

    // The head of the answer is the one after the redirect, not the redirect's own.
    void aStreamRedirectedWithinTheOriginStreamsFromWhereItLanded() {
        HostileServer server;
        const QUrl landed = server.url(QStringLiteral("/landed"));
        server.answerWith([landed](const TestSupport::ReceivedRequest &request) {
            return request.path == "/landed"
                       ? HostileReply::status(200, "data: {\"conversation_id\": \"c1\"}\n\ndata: [DONE]\n\n",
                                              {{"Content-Type", "text/event-stream"}})
                       : HostileReply::redirect(307, landed);
        });
        auto api = clientOf(server);
        auto stream = open(*api, QStringLiteral("Hello"));
        const auto values = drain(stream);
        QCOMPARE(values.size(), 1);
        QCOMPARE(values.first().conversationId, QStringLiteral("c1"));
        QCOMPARE(server.requests().size(), 2);
    }

    // A redirect's own body is nobody's: the request goes where the redirect points as soon as its
    // head is in, so a body that never ends, each byte of it news to an idle time-out, cannot hold
    // the request.
    void aRedirectWhoseBodyNeverEndsIsFollowedAtItsHead() {
        emulator_.server->setFault(QStringLiteral("stream"), fault([](Emulator::Fault &f) {
                                       f.redirect = 307;
                                       f.endlessBody = true;
                                   }));
        emulator_.server->queueReply(QStringLiteral("Landed after the redirect."));
        auto api = emulator_.client();
        auto stream = open(*api, QStringLiteral("Hello"));
        const auto values = drain(stream);
        QVERIFY(!values.isEmpty());
        QCOMPARE(textOf(values.last()), QStringLiteral("Landed after the redirect."));
        QCOMPARE(emulator_.server->requests(QStringLiteral("stream")).size(), 2);
    }

    // The reply's bytes wait in the read buffer and then in the server, not in this process: the
    // server can push no more than the buffers hold, and the stream goes on once pulled again.
    void aConsumerThatStopsPullingPausesTheServer() {
        const QByteArray line = "data: {\"conversation_id\": \"c1\"}\n\n";
        HostileServer server;
        server.answerWith(
            HostileReply::endless(line.repeated(2000), {{"Content-Type", "text/event-stream"}}));
        auto api = clientOf(server);
        auto stream = open(*api, QStringLiteral("Hello"));
        QVERIFY(awaitTask(stream.next()));
        // Real time for the server to write as fast as it can: the bound below must hold however
        // long it writes, and no event says when the buffers are full.
        QTest::qWait(300);

        // Qt's read buffer, a chunk the reader holds, and the kernel's socket buffers.
        const qint64 bound = 3 * StreamOpener::readBufferSize + HostileServer::kernelBufferBytes();
        QVERIFY2(server.bytesSent() <= bound, qPrintable(QString::number(server.bytesSent())));
        for (int i = 0; i < 5000; ++i)
            QVERIFY(awaitTask(stream.next()));
    }

    // The values decoded before the damage are delivered; then the stream fails, though the part
    // that arrived ends with its closing line.
    void aBodyThatStopsDecompressingFailsTheStream() {
        const QByteArray event = "data: {\"conversation_id\": \"c1\"}\n\n";
        QByteArray body = qCompress(event.repeated(4000) + "data: [DONE]\n\n").mid(4); // zlib, as "deflate"
        body[body.size() - 1] = char(body[body.size() - 1] ^ 0xff);                    // the checksum
        const auto chunk = [](const QByteArray &bytes) {
            return QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n";
        };
        const qsizetype split = body.size() - 16;
        HostileServer server;
        server.answerWith(HostileReply::raw({HostileReply::head(200, {{"Content-Type", "text/event-stream"},
                                                                      {"Content-Encoding", "deflate"},
                                                                      {"Transfer-Encoding", "chunked"}}) +
                                                 chunk(body.left(split)),
                                             chunk(body.mid(split)) + "0\r\n\r\n"},
                                            std::chrono::milliseconds(200)));
        auto api = clientOf(server);
        auto stream = open(*api, QStringLiteral("Hello"));
        int values = 0;
        const auto failure = failureOf([&] {
            while (awaitTask(stream.next()))
                ++values;
        });
        QVERIFY(values > 0);
        const auto *error = as<TransportError>(failure);
        QVERIFY(error);
        QCOMPARE(error->kind(), TransportError::Kind::damagedContent);
    }

    void aCancelBeforeTheHeadThrowsCancelled() {
        emulator_.server->setFault(QStringLiteral("stream"),
                                   fault([](Emulator::Fault &f) { f.delayMs = 60'000; }));
        auto api = emulator_.client();
        std::stop_source stop;
        QTimer::singleShot(50, [&stop] { stop.request_stop(); });
        QVERIFY(as<Platform::CancelledError>(
            failureOf([&] { open(*api, QStringLiteral("Hello"), stop.get_token()); })));
    }

    void aCancelWhileTheBodyStreamsEndsItWithoutErrorAndStopsTheTransfer() {
        emulator_.server->setFault(QStringLiteral("stream"),
                                   fault([](Emulator::Fault &f) { f.holdOpen = true; }));
        auto api = emulator_.client();
        std::stop_source stop;
        auto stream = open(*api, QStringLiteral("Hello"), stop.get_token());
        QVERIFY(awaitTask(stream.next()).has_value());
        QCOMPARE(emulator_.server->openConnections(), 1);
        stop.request_stop();
        while (awaitTask(stream.next())) {
        }
        QTRY_COMPARE_WITH_TIMEOUT(emulator_.server->openConnections(), 0, TestSupport::eventWaitMs);
    }
};

VANTREL_TEST_CLASS(StreamedRequestTest)
#include "StreamedRequestTest.moc"
