// The platform's request helper against a hostile server: redirects under each policy (and no body
// sent to another origin), body caps on bytes as they arrive, the deadline besides the idle time-out,
// bodies that do not decompress, a reader that pauses (the server is paused, the unread bytes stay
// within the read buffer), cancels (CancelledError on every later call), cut connections and error
// statuses.
#include "Platform/Http/Transfer.h"
#include "Support/Await.h"
#include "Support/Errors.h"
#include "Support/HostileServer.h"
#include "Support/TestMain.h"

#include <QNetworkAccessManager>

using namespace Platform;
using namespace std::chrono_literals;
using Http::Redirects;
using Kind = Http::TransportError::Kind;
using TestSupport::awaitTask;
using TestSupport::HostileReply;
using TestSupport::HostileServer;

namespace {

std::shared_ptr<QNetworkAccessManager> makeManager() {
    return std::shared_ptr<QNetworkAccessManager>(new QNetworkAccessManager,
                                                  [](QNetworkAccessManager *m) { m->deleteLater(); });
}

Http::Request post(const QUrl &url, QByteArray body = "field=secret") {
    Http::Request request;
    request.url = url;
    request.method = "POST";
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    request.body = std::move(body);
    return request;
}

using TestSupport::failureOf;

std::optional<Kind> transportKind(const std::exception_ptr &failure) {
    const auto *error = TestSupport::as<Http::TransportError>(failure);
    return error ? std::optional<Kind>(error->kind()) : std::nullopt;
}

// A deflate body (zlib format) as servers send it with "Content-Encoding: deflate".
QByteArray deflate(const QByteArray &bytes) {
    return qCompress(bytes).mid(4); // qCompress puts the length in front
}

// The same with its closing checksum wrong: every byte decodes, the end does not check.
QByteArray deflateWithBadChecksum(const QByteArray &bytes) {
    QByteArray body = deflate(bytes);
    body[body.size() - 1] = char(body[body.size() - 1] ^ 0xff);
    return body;
}

// Reads the body of an opened transfer until it ends or fails; what arrived is kept either way.
struct ReadOutcome {
    QByteArray body;
    std::exception_ptr failure;
};
ReadOutcome readAll(Http::Transfer &transfer) {
    ReadOutcome outcome;
    outcome.failure = failureOf([&] {
        while (std::optional<QByteArray> chunk = awaitTask(transfer.read({})))
            outcome.body += *chunk;
    });
    return outcome;
}

} // namespace

class HttpTransferTest : public QObject {
    Q_OBJECT

    std::shared_ptr<QNetworkAccessManager> manager_;

private slots:
    void init() { manager_ = makeManager(); }
    void cleanup() { manager_.reset(); }

    void redirectsFollowTheRequestsPolicy_data() {
        QTest::addColumn<Redirects>("policy");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("toSameOrigin");
        QTest::addColumn<bool>("followed");
        QTest::newRow("same origin only: 307 within it") << Redirects::sameOrigin << 307 << true << true;
        QTest::newRow("same origin only: 308 within it") << Redirects::sameOrigin << 308 << true << true;
        QTest::newRow("same origin only: 302 within it") << Redirects::sameOrigin << 302 << true << true;
        QTest::newRow("same origin only: 307 elsewhere") << Redirects::sameOrigin << 307 << false << false;
        QTest::newRow("same origin only: 308 elsewhere") << Redirects::sameOrigin << 308 << false << false;
        QTest::newRow("same origin only: 301 elsewhere") << Redirects::sameOrigin << 301 << false << false;
        QTest::newRow("none: 307 within the origin") << Redirects::none << 307 << true << false;
        QTest::newRow("none: 308 elsewhere") << Redirects::none << 308 << false << false;
        QTest::newRow("none: 303 within the origin") << Redirects::none << 303 << true << false;
    }
    void redirectsFollowTheRequestsPolicy() {
        QFETCH(Redirects, policy);
        QFETCH(int, status);
        QFETCH(bool, toSameOrigin);
        QFETCH(bool, followed);
        HostileServer origin;
        HostileServer elsewhere;
        const QUrl target = (toSameOrigin ? origin : elsewhere).url(QStringLiteral("/landed"));
        origin.answerWith([status, target](const TestSupport::ReceivedRequest &request) {
            return request.path == "/landed" ? HostileReply::status(200, "landed")
                                             : HostileReply::redirect(status, target);
        });
        Http::Request request = post(origin.url(QStringLiteral("/token")));
        request.redirects = policy;

        // The head a streamed reader sees is the one at the end of the redirects.
        Http::Transfer transfer(manager_, request);
        std::optional<int> headStatus;
        const auto failure = failureOf([&] {
            awaitTask(transfer.waitForHead({}));
            headStatus = transfer.statusCode();
        });
        const ReadOutcome outcome = failure ? ReadOutcome{} : readAll(transfer);
        QVERIFY(elsewhere.requests().isEmpty());
        if (followed) {
            QCOMPARE(headStatus, 200);
            QCOMPARE(outcome.body, QByteArray("landed"));
            QVERIFY(!outcome.failure);
            QCOMPARE(origin.requests().size(), 2);
            const TestSupport::ReceivedRequest landed = origin.requests().at(1);
            QCOMPARE(landed.path, QByteArray("/landed"));
            // A 307 or 308 sends the request again; any other asks for the place it names.
            const bool again = status == 307 || status == 308;
            QCOMPARE(landed.method, again ? QByteArray("POST") : QByteArray("GET"));
            QCOMPARE(landed.body, again ? request.body : QByteArray());
            const bool typed =
                std::any_of(landed.headers.cbegin(), landed.headers.cend(), [](const auto &header) {
                    return header.first.compare("Content-Type", Qt::CaseInsensitive) == 0;
                });
            QCOMPARE(typed, again);
        } else {
            QCOMPARE(transportKind(failure), Kind::redirected);
            QCOMPARE(origin.requests().size(), 1);
        }
    }

    // Qt reads ahead of the reader: the cap holds on the bytes as they arrive, and the connection is
    // dropped there, so a body without end or length brings no more than the cap and Qt's buffers.
    void aBodyStopsAtItsCap_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<bool>("announced");
        QTest::newRow("GET, no length, endless") << QByteArray("GET") << false;
        QTest::newRow("POST, no length, endless") << QByteArray("POST") << false;
        QTest::newRow("POST, announced length past the cap") << QByteArray("POST") << true;
    }
    void aBodyStopsAtItsCap() {
        QFETCH(QByteArray, method);
        QFETCH(bool, announced);
        constexpr qint64 cap = 256 * 1024;
        HostileServer server;
        const QByteArray chunk(64 * 1024, 'x');
        server.answerWith(announced ? HostileReply::status(200, QByteArray(cap + 1, 'x'))
                                    : HostileReply::endless(chunk));
        Http::Request request = post(server.url());
        request.method = method;
        request.body = method == "GET" ? QByteArray() : QByteArray("{}");
        request.maxBodyBytes = cap;

        const auto failure = failureOf([&] { awaitTask(Http::send(manager_, request)); });
        const auto *error = TestSupport::as<Http::TransportError>(failure);
        QVERIFY(error);
        QCOMPARE(error->kind(), Kind::bodyTooLarge);
        QCOMPARE(error->limit(), cap);
        QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 0, TestSupport::eventWaitMs);
        // The cap, the read buffer and what the kernel's socket buffers took.
        const qint64 bound = cap + request.readBufferBytes + HostileServer::kernelBufferBytes();
        QVERIFY2(server.bytesSent() <= bound, qPrintable(QString::number(server.bytesSent())));
    }

    // The idle time-out restarts with every byte, so only the deadline ends a trickled answer; a
    // streamed reply has none and reads on while bytes keep coming.
    void aTrickledAnswerEndsAtTheDeadline_data() {
        QTest::addColumn<std::optional<std::chrono::milliseconds>>("deadline");
        QTest::addColumn<std::optional<Kind>>("failure");
        QTest::newRow("with a deadline") << std::optional(300ms) << std::optional(Kind::timedOut);
        QTest::newRow("streamed, without one")
            << std::optional<std::chrono::milliseconds>() << std::optional<Kind>();
    }
    void aTrickledAnswerEndsAtTheDeadline() {
        QFETCH(std::optional<std::chrono::milliseconds>, deadline);
        QFETCH(std::optional<Kind>, failure);
        HostileServer server;
        HostileReply trickle = HostileReply::status(200, QByteArray(20, 'x'));
        trickle.bytePace = 10ms; // about a second for the whole answer
        server.answerWith(trickle);
        Http::Request request = post(server.url());
        request.idleTimeout = 2s;
        request.deadline = deadline;

        std::optional<Http::Response> response;
        const auto error = failureOf([&] { response = awaitTask(Http::send(manager_, request)); });
        QCOMPARE(transportKind(error), failure);
        if (!failure)
            QCOMPARE(response->body, QByteArray(20, 'x'));
    }

    void aSilentServerEndsAtTheIdleTimeOut() {
        HostileServer server;
        server.answerWith(HostileReply::silentAfter(HostileReply::head(200)));
        Http::Request request = post(server.url());
        request.idleTimeout = 200ms;
        request.deadline.reset();
        Http::Transfer transfer(manager_, request);
        awaitTask(transfer.waitForHead({}));
        QCOMPARE(transportKind(readAll(transfer).failure), Kind::timedOut);
    }

    void aBodyThatDoesNotDecompressFails() {
        const QByteArray text = QByteArray("data: {\"n\": 1}\n\n").repeated(2000);
        HostileServer server;
        server.answerWith(
            HostileReply::status(200, deflateWithBadChecksum(text), {{"Content-Encoding", "deflate"}}));
        const auto failure = failureOf([&] { awaitTask(Http::send(manager_, post(server.url()))); });
        QCOMPARE(transportKind(failure), Kind::damagedContent);
    }

    // The bytes decoded before the damage are delivered; then the stream fails instead of ending.
    void aStreamThatStopsDecompressingFails() {
        const QByteArray text = QByteArray("data: {\"n\": 1}\n\n").repeated(4000);
        const QByteArray body = deflateWithBadChecksum(text);
        const qsizetype split = body.size() - 16;
        const auto chunk = [](const QByteArray &bytes) {
            return QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n";
        };
        HostileServer server;
        server.answerWith(HostileReply::raw(
            {HostileReply::head(200, {{"Content-Encoding", "deflate"}, {"Transfer-Encoding", "chunked"}}) +
                 chunk(body.left(split)),
             chunk(body.mid(split)) + "0\r\n\r\n"},
            200ms));
        Http::Request request = post(server.url());
        request.deadline.reset();
        request.maxBodyBytes.reset();
        Http::Transfer transfer(manager_, request);
        awaitTask(transfer.waitForHead({}));
        const ReadOutcome outcome = readAll(transfer);
        QVERIFY(!outcome.body.isEmpty());
        QVERIFY(text.startsWith(outcome.body));
        QCOMPARE(transportKind(outcome.failure), Kind::damagedContent);
    }

    // Qt drops the read buffer size of a request with a body; applied again, it pauses the server
    // while the reader pauses, so the unread bytes never pass it, and the connection carries on once
    // the reader comes back.
    void aReaderThatPausesPausesTheServer_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::newRow("GET") << QByteArray("GET");
        QTest::newRow("POST") << QByteArray("POST");
    }
    void aReaderThatPausesPausesTheServer() {
        QFETCH(QByteArray, method);
        constexpr qint64 readBuffer = 256 * 1024;
        HostileServer server;
        server.answerWith(HostileReply::endless(QByteArray(64 * 1024, 'x')));
        Http::Request request = post(server.url());
        request.method = method;
        request.body = method == "GET" ? QByteArray() : QByteArray("{}");
        request.deadline.reset();
        request.maxBodyBytes.reset();
        request.readBufferBytes = readBuffer;
        Http::Transfer transfer(manager_, request);
        awaitTask(transfer.waitForHead({}));
        QVERIFY(awaitTask(transfer.read({})));
        // Real time for the server to write as fast as it can: the bound below must hold however
        // long it writes, and no event says when the buffers are full.
        QTest::qWait(300);
        QVERIFY2(transfer.peakUnreadBytes() <= readBuffer,
                 qPrintable(QString::number(transfer.peakUnreadBytes())));

        const qint64 sent = server.bytesSent();
        qint64 read = 0;
        const auto failure = failureOf([&] {
            while (read < 2 * sent)
                read += awaitTask(transfer.read({}))->size();
        });
        QVERIFY(!failure);
        QVERIFY(server.bytesSent() > sent);
        QVERIFY(transfer.peakUnreadBytes() <= readBuffer);
    }

    void aStopEndsTheTransferWithCancelled_data() {
        QTest::addColumn<bool>("afterHead");
        QTest::newRow("before the head") << false;
        QTest::newRow("while the body streams") << true;
    }
    void aStopEndsTheTransferWithCancelled() {
        QFETCH(bool, afterHead);
        HostileServer server;
        server.answerWith(
            HostileReply::silentAfter(afterHead ? HostileReply::head(200) + "first" : QByteArray()));
        Http::Request request = post(server.url());
        request.deadline.reset();
        Http::Transfer transfer(manager_, request);
        std::stop_source stop;
        if (afterHead) {
            awaitTask(transfer.waitForHead({}));
            QCOMPARE(awaitTask(transfer.read({})), std::optional<QByteArray>("first"));
        }
        QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 1, TestSupport::eventWaitMs);
        QTimer::singleShot(50ms, [&stop] { stop.request_stop(); });
        const auto failure = failureOf([&] {
            if (afterHead)
                awaitTask(transfer.read(stop.get_token()));
            else
                awaitTask(transfer.waitForHead(stop.get_token()));
        });
        QVERIFY(TestSupport::as<CancelledError>(failure));
        QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 0, TestSupport::eventWaitMs);
    }

    // A stop already requested when a call begins stops the transfer too, bytes waiting or not; once
    // stopped, every later call answers CancelledError, never the abort that Qt reports for it.
    void aStoppedTransferStaysCancelled_data() {
        QTest::addColumn<bool>("afterHead");
        QTest::newRow("stopped while waiting for the head") << false;
        QTest::newRow("stopped with body bytes waiting") << true;
    }
    void aStoppedTransferStaysCancelled() {
        QFETCH(bool, afterHead);
        HostileServer server;
        server.answerWith(
            HostileReply::silentAfter(afterHead ? HostileReply::head(200) + "first" : QByteArray()));
        Http::Request request = post(server.url());
        request.deadline.reset();
        Http::Transfer transfer(manager_, request);
        std::stop_source stop;
        if (afterHead) {
            awaitTask(transfer.waitForHead({}));
            QTRY_VERIFY_WITH_TIMEOUT(transfer.unreadBytes() > 0, TestSupport::eventWaitMs);
            stop.request_stop();
            QVERIFY(TestSupport::as<CancelledError>(
                failureOf([&] { awaitTask(transfer.read(stop.get_token())); })));
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 1, TestSupport::eventWaitMs);
            QTimer::singleShot(50ms, [&stop] { stop.request_stop(); });
            QVERIFY(TestSupport::as<CancelledError>(
                failureOf([&] { awaitTask(transfer.waitForHead(stop.get_token())); })));
        }
        QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 0, TestSupport::eventWaitMs);
        QVERIFY(TestSupport::as<CancelledError>(failureOf([&] { awaitTask(transfer.waitForHead({})); })));
        QVERIFY(TestSupport::as<CancelledError>(failureOf([&] { awaitTask(transfer.read({})); })));
    }

    void aConnectionCutMidBodyIsConnectionLost() {
        HostileServer server;
        server.answerWith(
            HostileReply::raw({HostileReply::head(200, {{"Content-Length", "100"}}) + "only ten.."}));
        const auto failure = failureOf([&] { awaitTask(Http::send(manager_, post(server.url()))); });
        QCOMPARE(transportKind(failure), Kind::connectionLost);
    }

    // Qt reports these as errors too; they are answers, whatever their body, and reach the caller.
    void errorStatusesAreAnswers_data() {
        QTest::addColumn<int>("status");
        for (int status : {400, 401, 404, 418, 429, 500, 503, 599})
            QTest::newRow(qPrintable(QString::number(status))) << status;
    }
    void errorStatusesAreAnswers() {
        QFETCH(int, status);
        HostileServer server;
        server.answerWith(HostileReply::status(status, R"({"error": "x"})"));
        const Http::Response response = awaitTask(Http::send(manager_, post(server.url())));
        QCOMPARE(response.statusCode, status);
        QCOMPARE(response.body, QByteArray(R"({"error": "x"})"));
    }
};

VANTREL_TEST_CLASS(HttpTransferTest)
#include "HttpTransferTest.moc"
