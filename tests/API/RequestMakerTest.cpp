// The backend client's transport against a hostile server, with the platform's failures as the
// client reports them: redirects within the origin followed (the token along), to another origin
// refused; a body past the limit stopped near it; a trickled answer ended at the deadline; a body that
// does not decompress is a transport error, not a response.
#include "API/RequestMaker.h"
#include "API/TransportError.h"
#include "Support/Await.h"
#include "Support/Errors.h"
#include "Support/HostileServer.h"
#include "Support/TestMain.h"

#include <QNetworkAccessManager>
#include <QTimer>

#include <thread>

using namespace API;
using namespace std::chrono_literals;
using TestSupport::awaitTask;
using TestSupport::HostileReply;
using TestSupport::HostileServer;

namespace {

Request post(const QUrl &url) {
    Request request;
    request.url = url;
    request.method = "POST";
    request.headers = {{"Content-Type", "application/json"}, {"Authorization", "Bearer token-1"}};
    request.body = "{}";
    return request;
}

using TestSupport::failureOf;

std::optional<TransportError::Kind> transportKind(const std::exception_ptr &failure) {
    const auto *error = TestSupport::as<TransportError>(failure);
    return error ? std::optional(error->kind()) : std::nullopt;
}

} // namespace

class RequestMakerTest : public QObject {
    Q_OBJECT

    std::shared_ptr<QNetworkAccessManager> manager_;

private slots:
    void init() { manager_ = makeNetworkAccessManager(); }
    void cleanup() { manager_.reset(); }

    void redirectsAreFollowedWithinTheOriginOnly_data() {
        QTest::addColumn<bool>("toSameOrigin");
        QTest::newRow("within the origin") << true;
        QTest::newRow("to another origin") << false;
    }
    void redirectsAreFollowedWithinTheOriginOnly() {
        QFETCH(bool, toSameOrigin);
        HostileServer backend;
        HostileServer elsewhere;
        const QUrl target = (toSameOrigin ? backend : elsewhere).url(QStringLiteral("/moved"));
        backend.answerWith([target](const TestSupport::ReceivedRequest &request) {
            return request.path == "/moved" ? HostileReply::status(200, "{}")
                                            : HostileReply::redirect(307, target);
        });
        RequestMaker maker(manager_);
        std::optional<Response> response;
        const auto failure =
            failureOf([&] { response = awaitTask(maker.makeDataRequest(post(backend.url()))); });

        QVERIFY(elsewhere.requests().isEmpty());
        if (toSameOrigin) {
            QCOMPARE(response->statusCode, 200);
            const auto moved = backend.requests().at(1);
            QVERIFY(moved.headers.contains({"Authorization", "Bearer token-1"}));
            QCOMPARE(moved.body, QByteArray("{}"));
        } else {
            QCOMPARE(transportKind(failure), TransportError::Kind::redirected);
        }
    }

    // Qt reads ahead of the reader, on a thread of its own: the limit holds on the bytes as they
    // arrive and Qt stops reading at its read buffer, so the connection stops near the limit, not
    // gigabytes later, even while the main thread is too busy to look.
    void aBodyPastTheLimitStopsNearIt_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<bool>("busy");
        QTest::newRow("GET") << QByteArray("GET") << false;
        QTest::newRow("POST") << QByteArray("POST") << false;
        QTest::newRow("GET, main thread busy") << QByteArray("GET") << true;
        QTest::newRow("POST, main thread busy") << QByteArray("POST") << true;
    }
    void aBodyPastTheLimitStopsNearIt() {
        QFETCH(QByteArray, method);
        QFETCH(bool, busy);
        HostileServer backend;
        backend.answerWith(HostileReply::endless(QByteArray(64 * 1024, ' ')));
        Request request = post(backend.url());
        request.method = method;
        if (method == "GET")
            request.body.clear();
        request.maxResponseBytes = 256 * 1024;
        RequestMaker maker(manager_);
        if (busy)
            QTimer::singleShot(20ms, [] { std::this_thread::sleep_for(300ms); });

        QVERIFY(TestSupport::as<ResponseTooLargeError>(
            failureOf([&] { awaitTask(maker.makeDataRequest(request)); })));
        QTRY_COMPARE_WITH_TIMEOUT(backend.openConnections(), 0, TestSupport::eventWaitMs);
        // The limit, Qt's read buffer and the kernel's socket buffers.
        const qint64 bound = request.maxResponseBytes + 1024 * 1024 + HostileServer::kernelBufferBytes();
        QVERIFY2(backend.bytesSent() <= bound, qPrintable(QString::number(backend.bytesSent())));
    }

    // Each trickled byte restarts the time-out; the deadline ends the request.
    void aTrickledAnswerEndsAtTheDeadline() {
        HostileServer backend;
        HostileReply trickle = HostileReply::status(200, QByteArray(100, ' '));
        trickle.bytePace = 20ms;
        backend.answerWith(trickle);
        Request request = post(backend.url());
        request.timeout = 2s;
        request.deadline = 300ms;
        RequestMaker maker(manager_);

        QCOMPARE(transportKind(failureOf([&] { awaitTask(maker.makeDataRequest(request)); })),
                 TransportError::Kind::timedOut);
    }

    void aBodyThatDoesNotDecompressIsATransportError() {
        QByteArray body = qCompress(QByteArray(R"({"items": [], "total": 0})").repeated(100)).mid(4);
        body[body.size() - 1] = char(body[body.size() - 1] ^ 0xff); // zlib as "deflate", checksum wrong
        HostileServer backend;
        backend.answerWith(HostileReply::status(200, body, {{"Content-Encoding", "deflate"}}));
        RequestMaker maker(manager_);

        QCOMPARE(transportKind(failureOf([&] { awaitTask(maker.makeDataRequest(post(backend.url()))); })),
                 TransportError::Kind::damagedContent);
    }
};

VANTREL_TEST_CLASS(RequestMakerTest)
#include "RequestMakerTest.moc"
