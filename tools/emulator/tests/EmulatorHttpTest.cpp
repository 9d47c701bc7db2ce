// The emulator's HTTP layer over real sockets: framing, keep-alive, refused requests, the request log,
// and the route faults (forced answers, delays, drops, held and endless responses, the geo block,
// redirects to the request's own URL).
#include "Support/Await.h"
#include "Support/TestMain.h"
#include "TestClient.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpSocket>

using namespace Emulator;

namespace {

// Checks a Server created inside the test, mostly through TestClient and, where the exact bytes
// matter, through a plain TCP socket. init() gives each test a new server and a signed-in client,
// so faults, log entries and tokens do not carry over. The fault tests share one path: fill in a
// Fault, attach it with setFault() to a route name or to "*", send a request and look at what
// reaches the client. The framing cases pass raw bytes to exchangeRaw() and reduce the reply to
// its status codes with statuses().
const QByteArray statusPath = "/public-api/mobile/server_status/v1";

// Sends raw bytes on a fresh connection and returns everything the server wrote until it closed.
QByteArray exchangeRaw(quint16 port, const QByteArray &bytes) {
    // The waitFor calls below block this thread without running its event loop, so the server has
    // to do its work on another thread.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // This text holds no status line, so statuses() finds nothing in it and the comparison in the
    // test fails.
    if (!socket.waitForConnected(TestSupport::eventWaitMs))
        return "not connected";
    socket.write(bytes);
    QByteArray received;
    // Ends when the server closes the connection, or when nothing arrives for the length of one
    // wait. A server that wrongly keeps the connection open therefore slows the test down but does
    // not hang it.
    while (socket.state() == QAbstractSocket::ConnectedState &&
           socket.waitForReadyRead(TestSupport::eventWaitMs))
        received += socket.readAll();
    // Bytes that arrived together with the close are still buffered once the socket has left the
    // connected state.
    received += socket.readAll();
    return received;
}

// Lists the status codes in the order the answers were written, so two pipelined answers give
// {200, 200}. An empty list means that no status line came back.
QList<int> statuses(const QByteArray &raw) {
    QList<int> found;
    static const QRegularExpression line(QStringLiteral("HTTP/1\\.1 (\\d{3}) "));
    // Latin-1 maps each byte to one character, so no body can fail to convert.
    for (auto it = line.globalMatch(QString::fromLatin1(raw)); it.hasNext();)
        found.append(it.next().captured(1).toInt());
    return found;
}

} // namespace

class EmulatorHttpTest : public QObject {
    Q_OBJECT
    std::unique_ptr<Server> server;
    // Declared after the server, so it is also destroyed first if cleanup() has not run.
    std::unique_ptr<TestClient> client;

private slots:
    void init() {
        server = std::make_unique<Server>();
        // When a check in init() fails, Qt Test skips the test function, so no test runs against a
        // server without a port.
        QVERIFY(server->isListening());
        client = std::make_unique<TestClient>(*server);
        client->signIn();
    }
    void cleanup() {
        // The client was built from the server, so it goes first.
        client.reset();
        server.reset();
    }

    void bindsLoopbackOnly() {
        QCOMPARE(server->origin().host(), QStringLiteral("127.0.0.1"));
        QVERIFY(server->port() != 0);
        QCOMPARE(server->backendBaseUrl().toString(), server->origin().toString() + "/backend-api");
        // The defaults derived from the origin follow the port picked at run time.
        QCOMPARE(server->deployment().audience, server->origin().toString() + "/v1");
        QCOMPARE(server->deployment().claimNamespace, server->origin().toString() + "/auth");
    }

    void everyAnswerCarriesRayId_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("status");
        QTest::newRow("status document") << QByteArray("GET") << QString(statusPath) << false << 200;
        QTest::newRow("no token") << QByteArray("GET") << QStringLiteral("/backend-api/me") << false << 401;
        QTest::newRow("signed in") << QByteArray("GET") << QStringLiteral("/backend-api/me") << true << 200;
        QTest::newRow("unknown path")
            << QByteArray("GET") << QStringLiteral("/backend-api/nothing") << true << 404;
        // The row expects 405 and not 404, although no conversation "x" was seeded.
        QTest::newRow("wrong method")
            << QByteArray("DELETE") << QStringLiteral("/backend-api/conversation/x") << true << 405;
        // The "{}" body names no client, which the identity service answers with 401.
        QTest::newRow("identity error")
            << QByteArray("POST") << QStringLiteral("/oauth/token") << false << 401;
    }
    void everyAnswerCarriesRayId() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(bool, signedIn);
        QFETCH(int, status);
        // init() has signed in for every row, so the rows without a token have to drop it here.
        if (!signedIn)
            client->accessToken.clear();
        const Response response = client->send(client->request(client->root(path)), method, "{}");
        QCOMPARE(response.status, status);
        // The anchors make this a match of the whole value: exactly 16 lowercase hex digits
        // followed by "-EMU".
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{16}-EMU$"))
                     .match(QString::fromLatin1(response.header("cf-ray")))
                     .hasMatch(),
                 response.header("cf-ray"));
        // Applies to the 401, 404 and 405 rows of the backend. The identity row is also a 401, but
        // its path begins with /oauth and its error body has another form.
        if (status >= 400 && path.startsWith(u"/backend-api"))
            QVERIFY(!response.json().value("detail").toString().isEmpty());
    }

    // The content type is never set in the fault, so these rows also fix what the server derives
    // from the body: JSON text gives application/json, other text gives text/plain, and an empty
    // body gives no header at all.
    void forcedAnswers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::newRow("server error with JSON")
            << 500 << QByteArray(R"({"detail":"boom"})") << QByteArray("application/json");
        QTest::newRow("not JSON") << 503 << QByteArray("<html>down</html>")
                                  << QByteArray("text/plain; charset=utf-8");
        QTest::newRow("empty success") << 200 << QByteArray() << QByteArray();
        QTest::newRow("no content") << 204 << QByteArray() << QByteArray();
        QTest::newRow("rate limited") << 429 << QByteArray("{}") << QByteArray("application/json");
    }
    void forcedAnswers() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        Fault fault;
        fault.status = status;
        fault.body = body;
        // One use is enough for the first request below; the second then has to reach the real
        // route.
        fault.times = 1;
        server->setFault("me", fault);
        const Response forced = client->get(client->api("/me"));
        QCOMPARE(forced.status, status);
        QCOMPARE(forced.body, body);
        QCOMPARE(forced.header("Content-Type"), contentType);
        QVERIFY(!forced.header("cf-ray").isEmpty());
        // Used up after one request.
        QCOMPARE(client->get(client->api("/me")).status, 200);
    }

    // A forced status has to replace the route's work, not just its answer. If the update ran
    // before the 500 was sent, the conversation would be hidden and the last request would not
    // find it.
    void forcedFailureChangesNothing() {
        const QString id = server->seedConversation("Kept", {"hello"});
        Fault fault;
        fault.status = 500;
        server->setFault("updateConversation", fault);
        QCOMPARE(client->send("PATCH", client->api("/conversation/" + id), {{"is_visible", false}}).status,
                 500);
        QCOMPARE(client->get(client->api("/conversation/" + id)).status, 200);
    }

    // The "*" entry answers for routes that have no fault of their own, so /me gets 502 while
    // /models gets its 418.
    void faultForEveryRoute() {
        Fault everywhere;
        everywhere.status = 502;
        server->setFault("*", everywhere);
        Fault own;
        own.status = 418;
        server->setFault("models", own);
        QCOMPARE(client->get(client->api("/me")).status, 502);
        QCOMPARE(client->get(client->api("/models")).status, 418); // a route's own fault comes first
        // A 200 from /me afterwards shows that the "*" entry is cleared too, not only the faults
        // with a route name.
        server->clearFaults();
        QCOMPARE(client->get(client->api("/me")).status, 200);
    }

    void geoBlockIsTheBackendsOnly() {
        Fault blocked;
        blocked.geoBlocked = true;
        server->setFault("*", blocked);
        const QJsonObject geoBody{
            {"error", QJsonObject{{"message", "Vantrel is not available in your country."},
                                  {"error_type", "unsupported_country"}}}};
        // Two of these paths lie outside /backend-api, yet they belong to the backend and are
        // blocked with it.
        for (const QUrl &url : {client->api("/me"), client->root(statusPath),
                                client->root("/public-api/mobile/app_support_status/v1")}) {
            const Response response = client->get(url);
            QCOMPARE(response.status, 403);
            QCOMPARE(response.json(), geoBody);
        }
        // The identity service and the intake sit elsewhere and answer as usual.
        QCOMPARE(client->send("POST", client->root("/intake/logs"), {}).status, 400);
        // 401 is the identity service's own answer to a request without a client, so the 403 of
        // the block did not get in first.
        QCOMPARE(client->send("POST", client->root("/oauth/token"), {}).status, 401);
    }

    void delayBeforeHeaders() {
        Fault slow;
        // Far longer than the 300 ms the client waits, so the timeout always comes before the
        // answer.
        slow.delayMs = 30000;
        server->setFault("me", slow);
        QNetworkRequest request = client->request(client->api("/me"));
        request.setTransferTimeout(300);
        const Response response = client->send(request, "GET");
        // Status 0 means that no status line arrived, so the delay held back the headers and not
        // just the body.
        QCOMPARE(response.status, 0);
        QCOMPARE(response.error, QNetworkReply::OperationCanceledError);
        // Whatever was waiting is dropped with the server, without a report from the sanitizers.
    }

    void heldResponseNeverEnds() {
        // Fetched before the fault is set, to have the complete answer to compare with.
        const QByteArray whole = client->get(client->api("/models")).body;
        Fault hold;
        hold.holdOpen = true;
        server->setFault("models", hold);
        // The request goes straight to the manager, because the test has to look at the reply
        // while it is still running.
        std::unique_ptr<QNetworkReply> reply(client->manager.get(client->request(client->api("/models"))));
        // Runs the event loop until every byte of the normal answer is there. What is missing
        // after that is only the end of the response.
        QTRY_COMPARE_WITH_TIMEOUT(reply->bytesAvailable(), whole.size(), TestSupport::eventWaitMs);
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QVERIFY(!reply->isFinished());
        QCOMPARE(reply->readAll(), whole);
        // This reply would not finish by itself, so the test ends it before the pointer deletes
        // it.
        reply->abort();
    }

    void endlessBodyRepeatsTheAnswer() {
        const QByteArray whole = client->get(client->api("/models")).body;
        Fault endless;
        endless.endlessBody = true;
        server->setFault("models", endless);
        std::unique_ptr<QNetworkReply> reply(client->manager.get(client->request(client->api("/models"))));
        QByteArray received;
        // Takes the data out as it comes, so the reply's buffer does not grow with a body that has
        // no end.
        QObject::connect(reply.get(), &QNetworkReply::readyRead, [&] { received += reply->readAll(); });
        // Three copies prove the repetition: a 1000-byte answer has to bring at least 3000 bytes.
        // The amount may go past that, since the server keeps sending.
        QTRY_VERIFY_WITH_TIMEOUT(received.size() >= 3 * whole.size(), TestSupport::eventWaitMs);
        QVERIFY(!reply->isFinished());
        // The copies follow each other directly, with nothing between them.
        QVERIFY(received.startsWith(whole + whole + whole));
        reply->abort();
    }

    void dropBeforeResponse() {
        Fault drop;
        drop.dropBeforeResponse = true;
        server->setFault("me", drop);
        const Response response = client->get(client->api("/me"));
        // The connection closes before a status line is sent, so there is no status to report,
        // only the network error.
        QCOMPARE(response.status, 0);
        QCOMPARE(response.error, QNetworkReply::RemoteHostClosedError);
    }

    // A redirect fault sends the request back to its own URL; the request that follows is answered
    // as usual and does not use the fault up.
    void redirectToItself() {
        Fault redirect;
        redirect.redirect = 307;
        // Two uses, so that the test can tell one redirect from two counted requests.
        redirect.times = 2;
        server->setFault("me", redirect);
        QNetworkRequest request = client->request(client->api("/me"));
        // Without the manual policy Qt would follow the redirect itself and the 307 would not be
        // seen.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        const Response first = client->send(request, "GET");
        QCOMPARE(first.status, 307);
        const QUrl location(QString::fromUtf8(first.header("Location")));
        // The query is left out of the comparison because the server may add to it; the rest has
        // to be the URL that was asked for.
        QCOMPARE(location.adjusted(QUrl::RemoveQuery), client->api("/me"));
        // The Location is followed exactly as it was sent, query included, as a real client would
        // do.
        request.setUrl(location);
        QCOMPARE(client->send(request, "GET").status, 200);
        // Two requests were made but only the first used the fault: 2 - 1 leaves 1.
        QCOMPARE(server->knobs().faults.value("me").times, 1);
    }

    // The two rows cover both ways a body is framed, since a cut shows itself differently in each:
    // with a length the client can count what is missing, with chunks it has to miss the final
    // chunk.
    void dropAfterBytes_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("path");
        QTest::newRow("with a length") << QStringLiteral("models") << QStringLiteral("/models");
        QTest::newRow("chunked stream") << QStringLiteral("stream") << QStringLiteral("/conversation");
    }
    void dropAfterBytes() {
        QFETCH(QString, route);
        QFETCH(QString, path);
        Fault drop;
        drop.dropAfterBytes = 40;
        server->setFault(route, drop);
        // Used by the stream row only; the other row sends a plain GET.
        const QJsonObject stream{
            {"action", "next"},
            {"parent_message_id", "root"},
            {"model", "qrm-3.5"},
            {"history_and_training_disabled", false},
            {"messages", QJsonArray{QJsonObject{{"id", "u1"},
                                                {"author", QJsonObject{{"role", "user"}}},
                                                {"content", QJsonObject{{"content_type", "text"},
                                                                        {"parts", QJsonArray{"hi"}}}}}}}};
        const Response response = route == u"stream" ? client->send("POST", client->api(path), stream)
                                                     : client->get(client->api(path));
        // The headers went out before the cut, so the status is the normal one and only the error
        // tells of the loss.
        QCOMPARE(response.status, 200);
        // Qt 6.4 sometimes takes a chunked body cut off by its server for a whole one; a body with a
        // length always fails.
        if (route != u"stream" || response.error != QNetworkReply::NoError)
            QCOMPARE(response.error, QNetworkReply::RemoteHostClosedError);
        // An upper bound, because the client may hand over less than was sent before the
        // connection broke.
        QVERIFY2(response.body.size() <= 40, response.body);
    }

    void connectionHandling_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<int>>("expected");
        // The blank line that ends the head is left off, so that a row can add more headers before
        // it.
        const QByteArray get =
            "GET " + statusPath + " HTTP/1.1\r\nHost: x\r\nTVK-Client-Type: ios\r\nTVK-Device-Id: d\r\n";
        // The first request leaves the connection open and the second asks for it to close, so
        // both have to be answered on one connection.
        QTest::newRow("keep-alive, pipelined") << get + "\r\n" + get + "Connection: close\r\n\r\n"
                                               << QList<int>{200, 200};
        // replace() changes its object, so it works on a copy of the constant.
        QTest::newRow("bare LF") << QByteArray(get).replace("\r\n", "\n") + "Connection: close\n\n"
                                 << QList<int>{200};
        // No Connection header is sent here: the older version by itself has to make the server
        // close.
        QTest::newRow("HTTP/1.0 closes") << QByteArray(get).replace("HTTP/1.1", "HTTP/1.0") + "\r\n"
                                         << QList<int>{200};
        QTest::newRow("body split from head")
            << QByteArray("POST /intake/logs HTTP/1.1\r\nContent-Length: 2\r\nConnection: close\r\n\r\n[]")
            << QList<int>{202};
        QTest::newRow("malformed line") << QByteArray("HELLO\r\n\r\n") << QList<int>{400};
        QTest::newRow("not HTTP/1") << QByteArray("GET / HTTP/2\r\n\r\n") << QList<int>{400};
        QTest::newRow("bad length") << QByteArray("POST /x HTTP/1.1\r\nContent-Length: ten\r\n\r\n")
                                    << QList<int>{400};
        // Chunked request bodies are refused with 501 instead of being read.
        QTest::newRow("chunked upload")
            << QByteArray("POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n")
            << QList<int>{501};
        // The value is 71680 bytes long and no blank line follows, so the server has to refuse by
        // size while the head is still incomplete. Waiting for its end would leave the client
        // without an answer.
        QTest::newRow("huge head") << "GET / HTTP/1.1\r\nX: " + QByteArray(70 * 1024, 'a') << QList<int>{431};
    }
    void connectionHandling() {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<int>, expected);
        // Every case ends with the server closing the connection, which ends the read.
        QCOMPARE(statuses(exchangeRaw(server->port(), bytes)), expected);
    }

    void requestLogKeepsEverything() {
        // Drops whatever init() left in the log, since the count below has to be exactly 2.
        server->clearRequests();
        QNetworkRequest request = client->request(client->root("/intake/rum?batch=3&x=a%20b"));
        request.setRawHeader("X-Extra", "yes");
        QCOMPARE(client->send(request, "POST", R"([{"a":1}])").status, 202);
        QCOMPARE(client->get(client->api("/me")).status, 200);
        const QList<HttpRequest> all = server->requests();
        QCOMPARE(all.size(), 2);
        // Refers into the local list, so it stays valid after the server's log is cleared.
        const HttpRequest &posted = all.first();
        QCOMPARE(posted.method, QByteArray("POST"));
        QCOMPARE(posted.path, QStringLiteral("/intake/rum"));
        // The query is kept as it was sent: "%20" is not decoded to a space.
        QCOMPARE(posted.query, QStringLiteral("batch=3&x=a%20b"));
        // Sent as X-Extra and looked up in lowercase, so the lookup does not depend on how the
        // client wrote the name.
        QCOMPARE(posted.header("x-extra"), QByteArray("yes"));
        QCOMPARE(posted.body, QByteArray(R"([{"a":1}])"));
        QCOMPARE(posted.route, QStringLiteral("intakeRum"));
        // The filter takes a route name, the same kind of name that setFault() takes, and not a
        // path.
        QCOMPARE(server->requests("me").size(), 1);
        QCOMPARE(server->requests("me").first().header("Authorization"),
                 "Bearer " + client->accessToken.toLatin1());
        server->clearRequests();
        QVERIFY(server->requests().isEmpty());
    }
};

VANTREL_TEST_CLASS(EmulatorHttpTest)
#include "EmulatorHttpTest.moc"
