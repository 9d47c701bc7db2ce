// The client core over a fake transport, made by its container registration as the app makes it:
// headers and token, the error texts, the last-response record, decoding failures, the base URL and
// its override from the settings, ids in paths and the user cookies.
#include "API/API.h"
#include "API/APIRegistration.h"
#include "API/ConversationBodies.h"
#include "API/ConversationStreamBodies.h"
#include "API/TransportError.h"
#include "API/UserAgentBuilder.h"
#include "Logging/LogRecorder.h"
#include "Platform/Launch/BundleInfo.h"
#include "Settings/UserDefaultsSettings.h"
#include "Support/Await.h"
#include "Support/Errors.h"
#include "Support/FakeRequestMaker.h"
#include "Support/FakeTokenProvider.h"
#include "Support/TestMain.h"

#include <QJsonDocument>
#include <QNetworkCookie>
#include <QTemporaryDir>

using namespace API;
using TestSupport::as;
using TestSupport::awaitTask;
using TestSupport::failureOf;
using TestSupport::FakeRequestMaker;
using TestSupport::FakeTokenProvider;
using TestSupport::TokenRefused;

namespace {

// A geo refusal as the classification rows use it. With status 403 they expect error index 0, but
// with 451 index 1, so the status and the error_type have to match together. The message "m" is
// read back from the decoded detail.
const QByteArray geoBody = R"({"error": {"message": "m", "error_type": "unsupported_country"}})";

} // namespace

// Each test first arranges settings_, then calls makeClient(), queues answers on transport_ and
// runs the call; what was sent is read back from transport_->requests. Settings that affect the
// base URL have to be in place before makeClient(), since a client keeps the base it was made
// with. Answers can be queued later, because the client and the test share the same transport
// object.
class APIClientTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Declared ahead of settings_, which is built with it, so it is destroyed after that member.
    Platform::ManualClock clock_;
    std::shared_ptr<Settings::UserDefaultsSettings> settings_;
    std::shared_ptr<FakeRequestMaker> transport_;
    std::shared_ptr<FakeTokenProvider> tokens_;
    std::shared_ptr<LoggingTestSupport::RecordingLogger> logger_;

    // The two origins have different hosts, so a test can tell from the base URL alone which
    // backend was chosen. With no override the client uses backendOrigin plus "/backend-api".
    Platform::DeploymentConfig deployment() const {
        Platform::DeploymentConfig config;
        config.backendOrigin = QUrl(QStringLiteral("https://backend.example"));
        config.stagingBackendOrigin = QUrl(QStringLiteral("https://staging.backend.example"));
        return config;
    }

    // The container is local and gone when this returns, so the client must by then hold all it
    // needs. The overrides come before resolve(), so that the client is made with the test's
    // settings and tokens.
    std::shared_ptr<API::API> makeClient() {
        ClientOptions options;
        options.logger = logger_;
        Platform::Container container;
        container.override(Settings::settingsKey, settings_);
        container.override(tokenProviderKey, tokens_);
        registerAPI(container, {transport_, nullptr, deployment(), QStringLiteral("DEVICE-1"), options});
        return container.resolve(apiKey);
    }

    // Runs a GET of a conversation list and keeps the error, if any.
    std::exception_ptr getList(API::API &api, const QUrl &url, bool authenticated = true) {
        // Null when the call succeeds, which is why tests can write !getList(...). The decoded
        // list is dropped; the exception keeps its own type, so callers can tell a refused token
        // from an APIError or a DecodingError.
        return failureOf([&] { awaitTask(api.get<ConversationListResponse>(url, authenticated)); });
    }

private slots:
    // Qt Test runs this before each test function and each data row. dir_ is shared by the whole
    // run, so removeAll() is needed: without it a base URL override stored by one row could still
    // be there in the next. The new transport and logger make request and log counts start at
    // zero.
    void init() {
        auto suite = std::make_shared<Platform::KeyValueStore>(QStringLiteral("standard"), dir_.path());
        suite->removeAll();
        settings_ = std::make_shared<Settings::UserDefaultsSettings>(suite, clock_);
        transport_ = std::make_shared<FakeRequestMaker>();
        tokens_ = std::make_shared<FakeTokenProvider>();
        logger_ = std::make_shared<LoggingTestSupport::RecordingLogger>();
    }

    // Sends the same GET twice, signed in and then anonymous, so the two header lists can be
    // compared.
    void authenticatedRequestsCarryTheFiveHeadersInOrder() {
        auto api = makeClient();
        transport_->answer(200, R"({"items": [], "total": 0})");
        transport_->answer(200, R"({"items": [], "total": 0})");
        QVERIFY(!getList(*api, api->url({"conversations"})));
        QVERIFY(!getList(*api, api->url({"conversations"}), false));
        // Two requests but one token call: the anonymous one must not ask the provider at all.
        QCOMPARE(tokens_->calls, 1);

        // A reference into the transport's list, so no further request should be sent while it is
        // in use.
        const Request &signedIn = transport_->requests.at(0);
        QCOMPARE(signedIn.url, QUrl("https://backend.example/backend-api/conversations"));
        QCOMPARE(signedIn.method, QByteArray("GET"));
        QVERIFY(signedIn.body.isEmpty());
        QCOMPARE(signedIn.timeout, std::chrono::milliseconds(60'000));
        // 64 * 1024 * 1024 = 67,108,864 bytes; the cast on the first factor makes the whole
        // product 64-bit.
        QCOMPARE(signedIn.maxResponseBytes, qint64(64) * 1024 * 1024);
        // The comparison covers order as well as content. Content-Type is expected even though
        // this GET has an empty body.
        const HeaderList expected{{"Content-Type", "application/json"},
                                  {"User-Agent", API::API::userAgent().toUtf8()},
                                  {"TVK-Client-Type", "ios"},
                                  {"TVK-Device-Id", "DEVICE-1"},
                                  {"Authorization", "Bearer token-1"}};
        QCOMPARE(signedIn.headers, expected);
        // Authorization comes last, so the first four entries are exactly what an anonymous
        // request should carry.
        QCOMPARE(transport_->requests.at(1).headers, expected.first(4));
    }

    // Answers are used up in the order they were queued: the PATCH gets the success body, the POST
    // the title.
    void postAndPatchSendTheEncodedBody() {
        auto api = makeClient();
        transport_->answer(200, R"({"success": true})");
        transport_->answer(200, R"({"title": "T"})");
        const QUrl target = api->url({"conversation", PathComponent::id(QStringLiteral("c1"))});
        const auto updated = awaitTask(
            api->patch<UpdateConversationResponse>(UpdateConversationVisibilityRequest{false}, target, true));
        QCOMPARE(updated.success, std::optional<bool>(true));
        // A plain string component may hold a slash and span two segments, as here; an id has to
        // go through PathComponent::id, which encodes the slash.
        const auto title = awaitTask(api->post<GenerateTitleResponse>(
            GenerateTitleRequest{QStringLiteral("m1")}, api->url({"conversation/gen_title"}), true));
        QCOMPARE(title.title, std::optional<QString>(QStringLiteral("T")));
        QCOMPARE(transport_->requests.at(0).method, QByteArray("PATCH"));
        // Compared as parsed JSON, so spacing does not matter here. The POST check below searches
        // the raw bytes instead and depends on the space the encoder writes after the colon.
        const QJsonObject visibility{{"is_visible", false}};
        QCOMPARE(QJsonDocument::fromJson(transport_->requests.at(0).body).object(), visibility);
        QCOMPARE(transport_->requests.at(1).method, QByteArray("POST"));
        QVERIFY(transport_->requests.at(1).body.contains("\"message_id\": \"m1\""));
    }

    // No answer is queued, because neither call should reach the transport.
    void aTokenOrEncodingFailureSendsNothing() {
        auto api = makeClient();
        tokens_->failure = std::make_exception_ptr(TokenRefused());
        QVERIFY(as<TokenRefused>(getList(*api, api->url({"conversations"}))));
        ConversationMessage broken;
        // JSON has no way to write infinity, so encoding this message has to fail.
        broken.createTime = std::numeric_limits<double>::infinity();
        const ConversationStreamRequest body(std::nullopt, QStringLiteral("p"),
                                             ConversationStreamRequestAction::next, broken,
                                             QStringLiteral("m"), std::nullopt, false);
        // Sent without authentication: tokens_ is still set to refuse, and a signed-in call could
        // fail with TokenRefused instead of the EncodingError looked for.
        QVERIFY(as<EncodingError>(failureOf([&] {
            awaitTask(api->post<UpdateConversationResponse>(body, api->url({"conversation"}), false));
        })));
        QVERIFY(transport_->requests.isEmpty());
        // Nothing came back from a server, so the record is still empty rather than holding a
        // made-up status.
        QCOMPARE(api->lastAPIResponse().get(), std::nullopt);
    }

    // The description ends in "(status, request id)", the id coming from the cf-ray header;
    // without that header the place stays blank, as in "(429, )". bodyText tells an empty body (an
    // empty string) from one that is not valid text (no value).
    void statusesOutside2xxBecomeAPIErrorWithTheirTexts_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<HeaderList>("headers");
        QTest::addColumn<std::optional<QString>>("bodyText");
        QTest::addColumn<QString>("description");
        QTest::newRow("404 with request id")
            << 404 << QByteArray() << HeaderList{{"cf-ray", "abc"}} << std::optional<QString>(QString())
            << "There is a problem with your request. (404, abc)";
        // Header names are case-insensitive in HTTP, so the id must be found under this spelling
        // too.
        QTest::newRow("header name in capitals")
            << 400 << QByteArray(R"({"detail": "x"})") << HeaderList{{"CF-RAY", "r1"}}
            << std::optional<QString>(R"({"detail": "x"})")
            << "There is a problem with your request. (400, r1)";
        QTest::newRow("429 without request id")
            << 429 << QByteArray("slow down") << HeaderList{} << std::optional<QString>("slow down")
            << "Please try again later. (429, )";
        QTest::newRow("503") << 503 << QByteArray() << HeaderList{{"cf-ray", "xyz"}}
                             << std::optional<QString>(QString())
                             << "The server is having problems. Please try again later. (503, xyz)";
        // The byte 0xff cannot occur in UTF-8, so there is no bodyText, while body() must still
        // return the two raw bytes.
        QTest::newRow("500, body not UTF-8")
            << 500 << QByteArray("\xff\xfe") << HeaderList{} << std::optional<QString>()
            << "The server is having problems. Please try again later. (500, )";
        // Success means 200 to 299, so a redirect-class status is an error too and gets the same
        // text as 400 and 404.
        QTest::newRow("3xx is no success")
            << 304 << QByteArray() << HeaderList{} << std::optional<QString>(QString())
            << "There is a problem with your request. (304, )";
    }
    void statusesOutside2xxBecomeAPIErrorWithTheirTexts() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(HeaderList, headers);
        QFETCH(std::optional<QString>, bodyText);
        QFETCH(QString, description);
        auto api = makeClient();
        transport_->answer(status, body, headers);
        // The query makes sure that the error keeps the complete URL, not just the path.
        const QUrl url = api->url({"conversations"}, QUrlQuery(QStringLiteral("offset=0")));
        const auto failure = getList(*api, url);
        const auto *error = as<APIError>(failure);
        QVERIFY(error);
        QCOMPARE(error->kind(), APIError::Kind::code);
        QCOMPARE(error->statusCode(), status);
        QCOMPARE(error->body(), body);
        QCOMPARE(error->bodyText(), bodyText);
        QCOMPARE(error->url(), std::optional<QUrl>(url));
        QCOMPARE(error->errorDescription(), description);
        // The full address is available from url(), but what() must leave the host out.
        QVERIFY(!QString::fromUtf8(error->what()).contains(QStringLiteral("backend.example")));
        QCOMPARE(api->lastAPIResponse().get()->statusCode, status);
        // A refused status is reported through the exception alone; it is undecodable bodies that
        // get a log line.
        QVERIFY(logger_->calls().empty());
    }

    void theOtherErrorCasesHaveFixedTexts() {
        // The argument must not show up in the user's text.
        QCOMPARE(APIError::failwhale(QStringLiteral("not shown")).errorDescription(),
                 QStringLiteral("The server is overloaded. Please try again later."));
        QCOMPARE(
            APIError::missingAuth().errorDescription(),
            QStringLiteral("There is a problem with your account info. Please try signing out then in."));
        QCOMPARE(APIError::notHTTPResponse().errorDescription(),
                 QStringLiteral("The response is invalid. Please try again."));
    }

    // requestType follows from the path: 1 for the server status, 2 for the app support status, 0
    // for other endpoints. errorType is -1 for a good response, 0 for a geo refusal and 1 for the
    // rest, where the raw body is kept.
    void eachResponseIsRecordedAndClassified_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("requestType"); // index in APIResponse::RequestType
        QTest::addColumn<int>("errorType");   // -1 none, else index in APIResponse::ErrorType
        const QString serverStatus = QStringLiteral("/public-api/mobile/server_status/v1");
        const QString appSupport = QStringLiteral("/public-api/mobile/app_support_status/v1");
        QTest::newRow("200") << "/backend-api/me" << 200 << QByteArray("{}") << 0 << -1;
        // A 2xx status is not enough for a clean record: with an empty body it is filed under
        // index 1.
        QTest::newRow("204, empty body") << "/backend-api/me" << 204 << QByteArray() << 0 << 1;
        QTest::newRow("geo 403 on an endpoint") << "/backend-api/me" << 403 << geoBody << 0 << 0;
        QTest::newRow("geo 403 on the server status") << serverStatus << 403 << geoBody << 1 << 0;
        QTest::newRow("200 on the app support status") << appSupport << 200 << QByteArray("{}") << 2 << -1;
        QTest::newRow("403, other error type")
            << serverStatus << 403 << QByteArray(R"({"error": {"error_type": "banned"}})") << 1 << 1;
        // A body that is not JSON must fall through to index 1 instead of failing the
        // classification.
        QTest::newRow("403, HTML") << appSupport << 403 << QByteArray("<html>denied</html>") << 2 << 1;
        QTest::newRow("geo body with another status") << serverStatus << 451 << geoBody << 1 << 1;
    }
    void eachResponseIsRecordedAndClassified() {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, requestType);
        QFETCH(int, errorType);
        auto api = makeClient();
        QList<APIResponse> published;
        QObject context;
        // Subscribed before the call so the record cannot be missed. published and context are
        // declared earlier and so outlive the subscription that uses them. Empty values are
        // skipped, which leaves real responses to count.
        auto subscription =
            api->lastAPIResponse().subscribe(&context, [&](const std::optional<APIResponse> &record) {
                if (record)
                    published.append(*record);
            });
        transport_->answer(status, body);
        QUrl url = QUrl(QStringLiteral("https://backend.example") + path);
        // The query must not disturb the match on the two status paths, and for an ordinary
        // endpoint the record has to keep it.
        url.setQuery(QStringLiteral("override_status_for_testing=full_outage"));
        // The outcome of the call is ignored: the error statuses throw, and "{}" lacks the list's
        // keys. The record has to be there either way.
        try {
            awaitTask(api->get<ConversationListResponse>(url, false));
        } catch (const Platform::Error &) {
        }
        const auto record = api->lastAPIResponse().get();
        QVERIFY(record);
        QCOMPARE(int(record->requestType.index()), requestType);
        if (requestType == 0)
            QCOMPARE(std::get<APIResponse::Api>(record->requestType).url, url);
        QCOMPARE(record->statusCode, status);
        // Flattens the optional variant to one number, with -1 for no error, to fit the data
        // column.
        QCOMPARE(record->errorType ? int(record->errorType->index()) : -1, errorType);
        if (errorType == 0)
            QCOMPARE(std::get<APIResponse::CloudFlareGeoIp>(*record->errorType).detail.message,
                     std::optional<QString>(QStringLiteral("m")));
        if (errorType == 1)
            QCOMPARE(std::get<APIResponse::Other>(*record->errorType).body, body);
        // Waits with the event loop running, since a subscriber may be told after the call has
        // returned. One call has to give one record.
        QTRY_COMPARE_WITH_TIMEOUT(published.size(), 1, TestSupport::eventWaitMs);
        // The rows with a 2xx status may log that the body did not decode; no other message is
        // accepted.
        QVERIFY(logger_->calls().empty() || logger_->calls().front().message.startsWith("Cannot decode"));
    }

    // The first call leaves a 403 in the record. The lost connection and the non-HTTP answer that
    // follow must not overwrite or clear it.
    void failuresWithoutAnHttpResponseLeaveTheRecord() {
        auto api = makeClient();
        transport_->answer(403, geoBody);
        transport_->fail(TransportError(TransportError::Kind::connectionLost, 2));
        // A response without a status, which the client has to report as notHTTPResponse.
        transport_->answers.push_back(Response{std::nullopt, {}, QByteArray("ftp")});
        const QUrl url = api->url({"me"});
        QVERIFY(as<APIError>(getList(*api, url)));
        QCOMPARE(as<TransportError>(getList(*api, url))->kind(), TransportError::Kind::connectionLost);
        QCOMPARE(as<APIError>(getList(*api, url))->kind(), APIError::Kind::notHTTPResponse);
        QCOMPARE(api->lastAPIResponse().get()->statusCode, 403);
    }

    // The first body lacks "total", which the list needs. The second passes the status check as
    // 201, so the empty body fails in the decoder and gives a DecodingError, not an APIError.
    void aBodyThatDoesNotDecodeIsLoggedOnceAndRethrown_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("missing key") << 200 << QByteArray(R"({"items": []})");
        QTest::newRow("2xx with an empty body") << 201 << QByteArray();
    }
    void aBodyThatDoesNotDecodeIsLoggedOnceAndRethrown() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        auto api = makeClient();
        transport_->answer(status, body);
        QVERIFY(as<DecodingError>(getList(*api, api->url({"conversations"}))));
        QCOMPARE(logger_->calls().size(), std::size_t(1));
        QCOMPARE(logger_->calls().front().level, QStringLiteral("error"));
        QCOMPARE(logger_->calls().front().message,
                 QStringLiteral("Cannot decode object of type ConversationListResponse."));
        QVERIFY(!logger_->calls().front().error.isEmpty());
        // The response is recorded although its body was unusable.
        QCOMPARE(api->lastAPIResponse().get()->statusCode, status);
    }

    // The override comes from a preference file the user can edit: only the staging and the local
    // backend are honoured, anything else (however safe its scheme) leaves the deployment's.
    void theBaseURLOverrideIsUsedOnlyForTheKnownBackends_data() {
        QTest::addColumn<QString>("override");
        QTest::addColumn<QString>("base");
        const QString production = QStringLiteral("https://backend.example/backend-api");
        QTest::newRow("staging") << "https://staging.backend.example/backend-api"
                                 << "https://staging.backend.example/backend-api";
        QTest::newRow("localhost") << "https://localhost:8000/api"
                                   << "https://localhost:8000/api";
        // Here the override equals the base in use, so no log line is expected, just as for the
        // two accepted overrides.
        QTest::newRow("production") << production << production;
        QTest::newRow("another https host") << "https://staff.example:8443/api" << production;
        // The right host is not enough: the path has to match as well.
        QTest::newRow("staging with another path") << "https://staging.backend.example/other" << production;
        QTest::newRow("localhost over http") << "http://localhost:8000/api" << production;
        // The local backend is recognised by the name localhost, not by the address it stands for.
        QTest::newRow("loopback address") << "https://127.0.0.1:8000/api" << production;
        QTest::newRow("other scheme") << "ftp://staging.backend.example/backend-api" << production;
    }
    void theBaseURLOverrideIsUsedOnlyForTheKnownBackends() {
        QFETCH(QString, override);
        QFETCH(QString, base);
        // Has to come before makeClient(), because a later change does not reach an existing
        // client.
        settings_->setCustomBaseURL(QUrl(override));
        auto api = makeClient();
        QCOMPARE(api->baseURL(), QUrl(base));
        QCOMPARE(api->url({"conversations"}), QUrl(base + QStringLiteral("/conversations")));
        // A rejected override is logged once, even though the base has been used twice by now; an
        // accepted one is not logged.
        QCOMPARE(logger_->calls().size(), std::size_t(base == override ? 0 : 1));
    }

    // A changed override takes effect with the next client, so one client never mixes two
    // backends.
    void theBaseURLIsResolvedOnce() {
        auto api = makeClient();
        settings_->setCustomBaseURL(QUrl(QStringLiteral("https://localhost:8000/api")));
        QCOMPARE(api->baseURL(), QUrl(QStringLiteral("https://backend.example/backend-api")));
    }

    void idsBecomeExactlyOneEncodedSegment_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << "c-1_x.y~z"
                               << "/backend-api/conversation/c-1_x.y~z";
        // The slash becomes %2F, so the dots stay part of a longer name and cannot climb to the
        // parent path.
        QTest::newRow("parent traversal") << "../conversations"
                                          << "/backend-api/conversation/..%2Fconversations";
        QTest::newRow("query and fragment") << "a?b#c"
                                            << "/backend-api/conversation/a%3Fb%23c";
        // The percent sign itself is encoded, "%" to "%25". Left alone, "%2e%2e" would decode to
        // ".." and act as a parent step.
        QTest::newRow("percent") << "%2e%2e"
                                 << "/backend-api/conversation/%252e%252e";
        // The accented letter is U+00E9, two bytes in UTF-8, hence %C3%A9; the space becomes %20.
        QTest::newRow("space and non-ASCII")
            << QString::fromUtf8("a b\u00e9") << "/backend-api/conversation/a%20b%C3%A9";
        QTest::newRow("three dots are a name") << "..."
                                               << "/backend-api/conversation/...";
    }
    void idsBecomeExactlyOneEncodedSegment() {
        QFETCH(QString, id);
        QFETCH(QString, path);
        auto api = makeClient();
        const QUrl url =
            api->url({"conversation", PathComponent::id(id), "experimental/generate_suggestions"});
        // Read fully encoded on purpose: the default decoded form would turn %2F back into a slash
        // and hide the difference being tested.
        QCOMPARE(url.path(QUrl::FullyEncoded), path + QStringLiteral("/experimental/generate_suggestions"));
        QCOMPARE(url.host(), QStringLiteral("backend.example"));
        QVERIFY(!url.hasQuery());
        QVERIFY(!url.hasFragment());
    }

    // An empty id would leave an empty segment, and "." and ".." are path steps that encoding
    // cannot disarm, as dots are legal characters. The error comes while the URL is built, so
    // there is nothing to send yet.
    void idsThatNameNoSegmentAreRefusedBeforeSending() {
        auto api = makeClient();
        for (const QString &id : {QString(), QStringLiteral("."), QStringLiteral("..")})
            QVERIFY_THROWS_EXCEPTION(InvalidPathComponentError,
                                     api->url({"conversation", PathComponent::id(id)}));
    }

    // Both cookies are set for the base URL and read back for it, so the one missing afterwards
    // was removed by the call and not filtered out by host or path.
    void deletingUserCookiesLeavesTheOthers() {
        auto api = makeClient();
        const QUrl base = api->baseURL();
        transport_->jar.setCookiesFromUrl({QNetworkCookie("_puid", "1"), QNetworkCookie("other", "2")}, base);
        api->deleteUserCookies();
        const auto left = transport_->jar.cookiesForUrl(base);
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().name(), QByteArray("other"));
        transport_->hasCookieStorage = false;
        api->deleteUserCookies(); // nothing to do, nothing fails
    }

    // Each missing value has its own fallback: the name "Tarvik", the version "0.0.0" and the
    // build "0".
    void userAgentText_data() {
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<std::optional<QString>>("version");
        QTest::addColumn<std::optional<QString>>("build");
        QTest::addColumn<QString>("text");
        QTest::newRow("all set") << std::optional<QString>("Vantrel") << std::optional<QString>("1.2023.129")
                                 << std::optional<QString>("8047")
                                 << "Vantrel/1.2023.129 (iOS 16.4.1; iPhone14,2; build 8047)";
        QTest::newRow("none set") << std::optional<QString>() << std::optional<QString>()
                                  << std::optional<QString>()
                                  << "Tarvik/0.0.0 (iOS 16.4.1; iPhone14,2; build 0)";
    }
    void userAgentText() {
        QFETCH(std::optional<QString>, name);
        QFETCH(std::optional<QString>, version);
        QFETCH(std::optional<QString>, build);
        QFETCH(QString, text);
        // The system version and model are passed in, which keeps the expected text the same on
        // every machine.
        QCOMPARE(UserAgentBuilder::build({name, version, build}, QStringLiteral("16.4.1"),
                                         QStringLiteral("iPhone14,2")),
                 text);
        // The real identifier depends on the machine running the test, so just its form is
        // checked. A NUL left in it would end up in the User-Agent header, where it is not
        // allowed.
        const QString machine = UserAgentBuilder::machineIdentifier();
        QVERIFY(!machine.isEmpty());
        QVERIFY(!machine.contains(QChar(0)));
        // The process is named and versioned as the app is (the test main does it as the app does).
        QVERIFY(Platform::bundleVersion());
        // The dereference relies on the check above, which leaves the test when there is no
        // version.
        QVERIFY2(
            API::API::userAgent().startsWith(QStringLiteral("Vantrel/%1 (").arg(*Platform::bundleVersion())),
            qPrintable(API::API::userAgent()));
    }
};

// The class has Q_OBJECT inside a .cpp file, so the .moc include after this line is needed to
// supply its meta-object.
VANTREL_TEST_CLASS(APIClientTest)
#include "APIClientTest.moc"
