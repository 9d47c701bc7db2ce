// The real client and transport against the local emulator over sockets: the headers on the wire,
// the error texts, the last-response record, ids in paths, time-outs against cancels, dropped
// connections, the body limit, cookies, redirects to another origin, and the stream opener.
#include "API/API.h"
#include "API/ConversationStreamBodies.h"
#include "API/RequestMaker.h"
#include "Emulator/Server.h"
#include "EmulatorClient.h"
#include "Settings/UserDefaultsSettings.h"
#include "Support/Await.h"
#include "Support/TestMain.h"

#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

using namespace API;
using APITestSupport::as;
using APITestSupport::failureOf;
using APITestSupport::fault;
using TestSupport::awaitTask;
using TestSupport::FakeTokenProvider;
using TestSupport::TokenRefused;

namespace {

// The order is part of the expectation: the header test compares the arrival order with this whole
// list, and with its first four entries for a request without a token, so Authorization has to
// stay last.
const QList<QByteArray> ourHeaders{"Content-Type", "User-Agent", "TVK-Client-Type", "TVK-Device-Id",
                                   "Authorization"};

// Our headers as they arrived, in arrival order; the transport's own (Host, Connection, ...) are left out.
QList<QByteArray> ourHeadersOn(const Emulator::HttpRequest &request) {
    QList<QByteArray> names;
    for (const auto &[name, value] : request.headers) {
        for (const QByteArray &ours : ourHeaders) {
            // The spelling from ourHeaders is appended, not the one on the wire, so case makes no
            // difference to a comparison. A header sent twice is listed twice and fails it.
            if (name.compare(ours, Qt::CaseInsensitive) == 0)
                names.append(ours);
        }
    }
    return names;
}

// Appends chunks until read() gives an empty optional, the end of the body. A failure or cancel
// leaves through co_await and the bytes gathered so far are lost with it, so a test that needs
// them keeps its own loop. The body is held by reference and must outlive the task.
QCoro::Task<QByteArray> readAll(ResponseBodyStream &body, std::stop_token stop = {}) {
    QByteArray all;
    while (auto chunk = co_await body.read(stop))
        all += *chunk;
    co_return all;
}

// The stream request of a new conversation asking prompt, with the client's headers.
Request streamRequest(API::API &api, const QString &prompt) {
    ConversationMessage user;
    user.id = QStringLiteral("user-1");
    user.content = TextContent::fromText(prompt);
    const ConversationStreamRequest body(std::nullopt, QStringLiteral("root-1"),
                                         ConversationStreamRequestAction::next, user,
                                         QStringLiteral("qrm-3.5"), std::nullopt, false);
    Request request;
    request.url = api.url({"conversation"});
    request.method = "POST";
    request.body = apiEncoder.encode(body);
    // The headers, token included, are fixed at this moment. A test that changes tokens_->value
    // afterwards has to build them again.
    request.headers = awaitTask(api.headers("application/json", true));
    return request;
}

} // namespace

// Each test runs against a fresh server and transport from init(), sets faults, settings or the
// staging origin, and only then builds its client with makeClient(). It then checks both ends: the
// failure and last-response record on the client side, and the requests the emulator noted on the
// other.
class APIEmulatorTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Only the settings are given this clock. The client options made here leave it out, so the
    // time-outs and delays below are written in real milliseconds.
    Platform::ManualClock clock_;
    std::unique_ptr<Emulator::Server> server_;
    std::shared_ptr<Settings::UserDefaultsSettings> settings_;
    // One manager serves the transport, the clients' stream openers and the openers the tests make
    // themselves, so they share a cookie jar, which the logout test reads directly.
    std::shared_ptr<QNetworkAccessManager> manager_;
    std::shared_ptr<RequestMaker> transport_;
    std::shared_ptr<FakeTokenProvider> tokens_;
    // Where the staging backend is (none unless a test sets it).
    QUrl stagingOrigin_;

    // Reads the stored base URL and stagingOrigin_ at the time of the call, so a test has to set
    // both before it builds the client.
    std::unique_ptr<API::API> makeClient(ClientOptions options = {}) {
        Platform::DeploymentConfig deployment;
        deployment.backendOrigin = server_->origin();
        deployment.stagingBackendOrigin = stagingOrigin_;
        return std::make_unique<API::API>(transport_, std::make_shared<StreamOpener>(manager_), tokens_,
                                          settings_->customBaseURL(), deployment, QStringLiteral("DEVICE-1"),
                                          options);
    }

    // Gives null when the request succeeded, so !get(...) means that it went through; the answer
    // itself is dropped. A test that looks inside the error keeps the returned pointer in a local,
    // because the exception object lives only as long as something refers to it.
    std::exception_ptr get(API::API &api, const QUrl &url, bool authenticated = true,
                           std::stop_token stop = {}) {
        return failureOf([&] { awaitTask(api.request(url, "GET", std::nullopt, authenticated, stop)); });
    }

    // Built on the bare origin, not on the client's base URL, so the path has no backend-api part.
    QUrl serverStatusURL() const {
        return API::API::appendingPath(server_->origin(), {"public-api/mobile/server_status/v1"});
    }

private slots:
    // Qt Test runs this before every test function and again before every data row, so faults,
    // noted requests and cookies do not pass from one row to the next.
    void init() {
        server_ = std::make_unique<Emulator::Server>(Emulator::Options{});
        QVERIFY(server_->isListening());
        auto suite = std::make_shared<Platform::KeyValueStore>(QStringLiteral("standard"), dir_.path());
        // dir_ is one directory for the whole class, so what an earlier test stored, such as a
        // custom base URL, has to be removed before the settings are made on the suite.
        suite->removeAll();
        settings_ = std::make_shared<Settings::UserDefaultsSettings>(suite, clock_);
        manager_ = makeNetworkAccessManager();
        transport_ = std::make_shared<RequestMaker>(manager_);
        tokens_ = std::make_shared<FakeTokenProvider>();
        stagingOrigin_ = QUrl();
        // The token comes from the server just made. One that the emulator does not accept is
        // answered with 401, as the stream opener test shows.
        tokens_->value = server_->signIn().accessToken;
    }
    // The client side goes before the server. The clients and openers are locals of the tests and
    // already gone, so these members are what the fixture itself still holds.
    void cleanup() {
        transport_.reset();
        manager_.reset();
        server_.reset();
    }

    void fiveHeadersWhenAuthenticatedAndFourWhenNot() {
        auto api = makeClient();
        QVERIFY(!get(*api, api->url({"me"})));
        QVERIFY(!get(*api, serverStatusURL(), false));
        const auto me = server_->requests(QStringLiteral("me"));
        // The count is checked first because first() on an empty list is not allowed; a failed
        // QCOMPARE leaves the test before that line.
        QCOMPARE(me.size(), 1);
        QCOMPARE(ourHeadersOn(me.first()), ourHeaders);
        const QByteArray bearer = "Bearer " + tokens_->value.toUtf8();
        QCOMPARE(me.first().header("Authorization"), bearer);
        QCOMPARE(me.first().header("TVK-Device-Id"), QByteArray("DEVICE-1"));
        QCOMPARE(me.first().header("TVK-Client-Type"), QByteArray("ios"));
        QCOMPARE(me.first().header("User-Agent"), API::API::userAgent().toUtf8());
        QCOMPARE(me.first().path, QStringLiteral("/backend-api/me"));
        const auto status = server_->requests(QStringLiteral("serverStatus"));
        QCOMPARE(status.size(), 1);
        // The first four names are the list without Authorization, so a token sent on the public
        // route would show as a fifth entry.
        QCOMPARE(ourHeadersOn(status.first()), ourHeaders.first(4));
    }

    // The stored override is a file the user can edit: one naming neither the staging nor the local
    // backend is ignored, and the requests with their token go to the configured backend.
    void aForeignStoredBaseURLIsIgnored() {
        // A staging backend is configured here, so the override is turned down for not matching it
        // and not merely because there was nothing to compare it with.
        stagingOrigin_ = QUrl(QStringLiteral("https://staging.backend.example"));
        settings_->setCustomBaseURL(QUrl(QStringLiteral("https://collector.example/backend-api")));
        auto api = makeClient();
        QCOMPARE(api->baseURL(), API::API::appendingPath(server_->origin(), {"backend-api"}));
        QVERIFY(!get(*api, api->url({"me"})));
        QCOMPARE(server_->requests(QStringLiteral("me")).size(), 1);
    }

    void errorStatusesCarryTheRequestIdAndTheirTexts_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        // The %1 stays open in each row: the request id is known only once the answer has come,
        // and the test then fills it in.
        QTest::newRow("400") << 400 << "There is a problem with your request. (400, %1)";
        QTest::newRow("404") << 404 << "There is a problem with your request. (404, %1)";
        QTest::newRow("429") << 429 << "Please try again later. (429, %1)";
        QTest::newRow("503") << 503 << "The server is having problems. Please try again later. (503, %1)";
    }
    void errorStatusesCarryTheRequestIdAndTheirTexts() {
        QFETCH(int, status);
        QFETCH(QString, text);
        auto api = makeClient();
        server_->setFault(QStringLiteral("me"), fault([&](Emulator::Fault &f) {
                              f.status = status;
                              // With an empty body the expected text can be made only from the
                              // status and the request id.
                              f.body = QByteArray();
                          }));
        const auto failure = get(*api, api->url({"me"}));
        const auto *error = as<APIError>(failure);
        QVERIFY(error);
        QCOMPARE(error->statusCode(), status);
        // Checked before the id is dereferenced below. An id that is present but empty fails too,
        // since the text would then end in "(400, )".
        QVERIFY(error->requestId() && !error->requestId()->isEmpty());
        QCOMPARE(error->errorDescription(), text.arg(*error->requestId()));
        QCOMPARE(error->body(), QByteArray());
        QCOMPARE(error->url(), std::optional<QUrl>(api->url({"me"})));
        QCOMPARE(api->lastAPIResponse().get()->statusCode, status);
    }

    void theRecordFollowsHttpResponsesOnly() {
        // Long enough for the answers that must come on a loaded machine; the delayed one below comes
        // only after the test, so that its request times out however slowly the machine runs.
        ClientOptions options;
        options.requestTimeout = std::chrono::milliseconds(3000);
        auto api = makeClient(options);
        server_->setFault(QStringLiteral("serverStatus"), fault([&](Emulator::Fault &f) {
                              f.geoBlocked = true;
                              // The fault is spent on the one request below.
                              f.times = 1;
                          }));
        QVERIFY(as<APIError>(get(*api, serverStatusURL(), false)));
        auto record = api->lastAPIResponse().get();
        QVERIFY(std::holds_alternative<APIResponse::FailWhale>(record->requestType));
        QCOMPARE(record->statusCode, 403);
        QVERIFY(std::holds_alternative<APIResponse::CloudFlareGeoIp>(*record->errorType));

        // Transport failures leave the record as it was.
        server_->setFault(QStringLiteral("me"),
                          fault([&](Emulator::Fault &f) { f.dropBeforeResponse = true; }));
        QVERIFY(as<TransportError>(get(*api, api->url({"me"}))));
        server_->setFault(QStringLiteral("me"), fault([&](Emulator::Fault &f) { f.delayMs = 600'000; }));
        QVERIFY(as<TransportError>(get(*api, api->url({"me"}))));
        // record is a copy, so it has to be fetched again to show whether the two transport
        // failures changed it.
        record = api->lastAPIResponse().get();
        QVERIFY(std::holds_alternative<APIResponse::FailWhale>(record->requestType));
        QCOMPARE(record->statusCode, 403);

        server_->clearFaults();
        QVERIFY(!get(*api,
                     API::API::appendingPath(server_->origin(), {"public-api/mobile/app_support_status/v1"}),
                     false));
        record = api->lastAPIResponse().get();
        // A success replaces the record as well: the kind now follows the support status route,
        // the status goes from 403 to 200 and the error type is empty.
        QVERIFY(std::holds_alternative<APIResponse::Sunset>(record->requestType));
        QCOMPARE(record->statusCode, 200);
        QVERIFY(!record->errorType);
    }

    // Whether these requests succeed does not matter, so their results are dropped; only the path
    // on the wire counts. The slash in "../conversations" must become %2F, or the path would climb
    // to the conversation list. In "a?b#c" the ? and # must become %3F and %23, or the id would
    // end at "a" with a query and a fragment behind it.
    void hostileIdsAreSentAsOneEncodedSegment() {
        auto api = makeClient();
        get(*api, api->url({"conversation", PathComponent::id(QStringLiteral("../conversations"))}));
        get(*api, api->url({"conversation", PathComponent::id(QStringLiteral("a?b#c"))}));
        const auto sent = server_->requests();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).path, QStringLiteral("/backend-api/conversation/..%2Fconversations"));
        QCOMPARE(sent.at(1).path, QStringLiteral("/backend-api/conversation/a%3Fb%23c"));
        QVERIFY(sent.at(1).query.isEmpty());
        // The emulator did not take the first id for a request to the list route either.
        QVERIFY(server_->requests(QStringLiteral("conversations")).isEmpty());
    }

    void aTokenFailureSendsNothing() {
        auto api = makeClient();
        // The provider now throws instead of giving a token. That same exception has to reach the
        // caller unwrapped, before anything goes out.
        tokens_->failure = std::make_exception_ptr(TokenRefused());
        QVERIFY(as<TokenRefused>(get(*api, api->url({"me"}))));
        QVERIFY(server_->requests().isEmpty());
    }

    void aTimeOutAndACancelAreNeverConfused() {
        ClientOptions options;
        options.requestTimeout = std::chrono::milliseconds(300);
        auto api = makeClient(options);
        // The limits are staggered so that each cause comes first once: the time-out at 300 ms
        // beats the answer at 3000 ms, and in the second request the cancel at 100 ms beats the
        // time-out. The fault has no count, so it holds for both requests.
        server_->setFault(QStringLiteral("me"), fault([&](Emulator::Fault &f) { f.delayMs = 3000; }));
        const auto timeOutFailure = get(*api, api->url({"me"}));
        const auto *timedOut = as<TransportError>(timeOutFailure);
        QVERIFY(timedOut);
        QCOMPARE(timedOut->kind(), TransportError::Kind::timedOut);

        std::stop_source stop;
        // The timer refers to the local stop source, so the request must still be running when it
        // fires; the delayed answer sees to that. It can fire only because awaiting the task keeps
        // the event loop turning.
        QTimer::singleShot(100, [&stop] { stop.request_stop(); });
        QVERIFY(as<Platform::CancelledError>(get(*api, api->url({"me"}), true, stop.get_token())));
    }

    // A cancel once the head has come, while the body still arrives, is a cancel as well: the
    // transfer stops and nothing is recorded.
    void aCancelWhileTheBodyArrivesIsCancelled() {
        auto api = makeClient();
        server_->setFault(QStringLiteral("me"), fault([&](Emulator::Fault &f) { f.holdOpen = true; }));
        std::stop_source stop;
        QTimer::singleShot(300, [&stop] { stop.request_stop(); });
        QVERIFY(as<Platform::CancelledError>(get(*api, api->url({"me"}), true, stop.get_token())));
        // The head had a status, yet no record is made: an answer counts only once its body is
        // complete.
        QCOMPARE(api->lastAPIResponse().get(), std::nullopt);
        // The closing of the connection reaches the server through the event loop, some time after
        // the client has returned, so this waits for it instead of comparing at once.
        QTRY_COMPARE_WITH_TIMEOUT(server_->openConnections(), 0, TestSupport::eventWaitMs);
    }

    void aDroppedConnectionIsConnectionLost() {
        auto api = makeClient();
        // The cut comes ten bytes into the body, after the head, so the client has already seen a
        // status when the connection goes. It must still report a lost connection and record
        // nothing.
        server_->setFault(QStringLiteral("me"), fault([&](Emulator::Fault &f) { f.dropAfterBytes = 10; }));
        const auto failure = get(*api, api->url({"me"}));
        const auto *error = as<TransportError>(failure);
        QVERIFY(error);
        QCOMPARE(error->kind(), TransportError::Kind::connectionLost);
        QCOMPARE(api->lastAPIResponse().get(), std::nullopt);
    }

    void aBodyBeyondTheLimitStopsTheTransfer() {
        ClientOptions options;
        // The emulator's ordinary answer to this route is longer than 64 bytes, so no fault is
        // needed to pass the limit.
        options.maxResponseBytes = 64;
        auto api = makeClient(options);
        QVERIFY(as<ResponseTooLargeError>(get(*api, api->url({"me"}))));
        QCOMPARE(api->lastAPIResponse().get(), std::nullopt);
    }

    void logoutDeletesOnlyTheUserCookie() {
        auto api = makeClient();
        QVERIFY(!get(*api, api->url({"me"})));
        // Looks only at cookies that would be sent to the base URL, and sorts them so the
        // comparison does not rest on the jar's order. An underscore sorts before p, so "__cf_bm"
        // comes ahead of "_puid".
        auto names = [&] {
            QList<QByteArray> list;
            for (const auto &cookie : manager_->cookieJar()->cookiesForUrl(api->baseURL()))
                list.append(cookie.name());
            std::sort(list.begin(), list.end());
            return list;
        };
        QCOMPARE(names(), (QList<QByteArray>{"__cf_bm", "_puid"}));
        api->deleteUserCookies();
        QCOMPARE(names(), QList<QByteArray>{"__cf_bm"});
    }

    // The token must not follow a redirect to another origin (here: the emulator on another port).
    void noRedirectCarriesTheTokenToAnotherOrigin() {
        // Same host but another port, which is enough to make another origin.
        QTcpServer redirector;
        QVERIFY(redirector.listen(QHostAddress::LocalHost));
        // The target is a real route of the emulator, so a redirect that was followed would appear
        // among its requests.
        const QByteArray target = server_->backendBaseUrl().toEncoded() + "/me";
        connect(&redirector, &QTcpServer::newConnection, &redirector, [&redirector, target] {
            // Qt makes the socket a child of the server, so it is deleted with the redirector at
            // the end of the test.
            QTcpSocket *socket = redirector.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket, target] {
                socket->readAll();
                // The zero Content-Length completes the answer without closing the socket, so the
                // client need not wait for more.
                socket->write("HTTP/1.1 302 Found\r\nLocation: " + target + "\r\nContent-Length: 0\r\n\r\n");
            });
        });
        // A stored base URL naming neither the staging nor the local backend is ignored, so the
        // redirector is first made the staging backend. Only then does the override take effect
        // and send the client here.
        stagingOrigin_ = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(redirector.serverPort()));
        settings_->setCustomBaseURL(API::API::appendingPath(stagingOrigin_, {"backend-api"}));
        auto api = makeClient();
        QVERIFY(get(*api, api->url({"me"})));
        // Stricter than the token alone: the redirect must not be followed at all, so the 302
        // comes back as a failure and the emulator sees nothing.
        QVERIFY(server_->requests().isEmpty());
    }

    void theStreamOpenerGivesTheHeadThenTheBody() {
        auto api = makeClient();
        StreamOpener opener(manager_);
        Request request = streamRequest(*api, QStringLiteral("Hello"));

        // open() finishes with the head, while the body is still to be read through response.body.
        auto response = awaitTask(opener.open(request));
        QCOMPARE(response.statusCode, std::optional<int>(200));
        // "text/event-stream" has 17 characters, so parameters after it, such as a charset, are
        // left out of the comparison. A missing header gives an empty value and fails.
        QCOMPARE(headerValue(response.headers, "content-type").value_or("").left(17),
                 QByteArray("text/event-stream"));
        const QByteArray all = awaitTask(readAll(*response.body));
        QVERIFY(all.contains("data: {"));
        QVERIFY(all.contains("data: [DONE]"));

        // A refused stream still gives its status and body.
        tokens_->value = QStringLiteral("not-a-token");
        // The request still holds the headers with the old token, so they are made again before it
        // is sent a second time.
        request.headers = awaitTask(api->headers("application/json", true));
        auto refused = awaitTask(opener.open(request));
        // Unlike api.request(), which turns an error status into an APIError, the opener hands a
        // 401 back as an ordinary response and leaves the judgement to its caller.
        QCOMPARE(refused.statusCode, std::optional<int>(401));
        QVERIFY(awaitTask(readAll(*refused.body)).contains("detail"));
    }

    void aCancelWhileTheBodyStreamsStopsTheRead() {
        auto api = makeClient();
        // The stream is held open, so the read cannot end by itself and the stop is what ends it.
        // The token is given to the reads only; open() ran without one.
        server_->setFault(QStringLiteral("stream"), fault([&](Emulator::Fault &f) { f.holdOpen = true; }));
        StreamOpener opener(manager_);
        auto response = awaitTask(opener.open(streamRequest(*api, QStringLiteral("Hi"))));
        QCOMPARE(response.statusCode, std::optional<int>(200));
        std::stop_source stop;
        QTimer::singleShot(300, [&stop] { stop.request_stop(); });
        QVERIFY(as<Platform::CancelledError>(
            failureOf([&] { awaitTask(readAll(*response.body, stop.get_token())); })));
    }

    void aStreamCutShortGivesTheBytesSoFarAndNoOtherFailure() {
        auto api = makeClient();
        server_->setFault(QStringLiteral("stream"),
                          fault([&](Emulator::Fault &f) { f.dropAfterEvents = 1; }));
        StreamOpener opener(manager_);
        auto response = awaitTask(opener.open(streamRequest(*api, QStringLiteral("Tell me a long story"))));
        // Kept outside the lambda and filled by a loop of its own instead of readAll(), so that
        // the bytes survive when a read throws.
        QByteArray received;
        const auto failure = failureOf([&] {
            while (auto chunk = awaitTask(response.body->read()))
                received += *chunk;
        });
        // Qt 6.4 reports a chunked body cut between or inside its chunks as a normal end about one
        // time in three under load, so the raw body promises only the bytes so far and no other
        // failure than a lost connection; the conversation stream tells the cut by its missing
        // closing line.
        if (failure) {
            const auto *error = as<TransportError>(failure);
            QVERIFY(error);
            QCOMPARE(error->kind(), TransportError::Kind::connectionLost);
        }
        // The one event sent before the cut must have arrived, and the closing line must not,
        // whichever way the end was reported.
        QVERIFY(received.contains("data: {"));
        QVERIFY(!received.contains("[DONE]"));
    }
};

// The moc include that follows is needed because the Q_OBJECT class is declared in this source
// file and not in a header.
VANTREL_TEST_CLASS(APIEmulatorTest)
#include "APIEmulatorTest.moc"
