// The account endpoints against the emulator: the status check and its feature values, data export
// and deactivation (a 2xx with any JSON value is success, one without JSON a decoding failure), and
// the current user with its one retry after a dropped connection, waited on a clock the test turns.
#include "API/AccountBodies.h"
#include "API/UserBodies.h"
#include "Emulator/LogoImages.h"
#include "EmulatorClient.h"
#include "Support/RecordingLogger.h"
#include "Support/TestMain.h"

#include <QTest>
#include <QTimer>

using namespace API;
using namespace APITestSupport;
using TestSupport::awaitTask;
using TestSupport::TokenRefused;
using Feature = AccountStatusResponseFeature;

// Each test sets a fault or the emulator's knobs, calls one endpoint, and compares the result with
// the request the emulator received. The client sleeps on a manual clock, so the wait before a
// retry takes no real second, while its request time-out is kept short because one row has to sit
// through it. Tests of the current user go through runMe(), which turns that clock and leaves its
// count in waits_.
class AccountEndpointsTest : public QObject {
    Q_OBJECT

    EmulatorClient emulator_;
    // Shared with the client: the client sleeps on it while the test sees the sleeper and moves
    // the time.
    std::shared_ptr<Platform::ManualClock> clock_;
    std::unique_ptr<API::API> api_;

    // Runs me(); whenever the client waits, the clock is turned to just before the second and then
    // to it, so a wait of any other length shows.
    std::exception_ptr runMe(std::optional<UserResponse> &user,
                             std::stop_source *cancelDuringWait = nullptr) {
        // The call to me() occupies the test until it is done, so a real timer, ticking every 5 ms
        // in the event loop, watches the clock from the side. The result is null on success. On
        // failure user keeps whatever it held before.
        int waits = 0;
        QTimer turner;
        connect(&turner, &QTimer::timeout, this, [&] {
            // Without a sleeper the client is busy with a request or already done, so there is no
            // wait to count.
            if (clock_->pendingSleepers() == 0)
                return;
            ++waits;
            // The clock is left alone in this mode, so only the stop can end the wait. A client
            // that slept on regardless would be counted again at the next tick.
            if (cancelDuringWait) {
                cancelDuringWait->request_stop();
                return;
            }
            // A wait of 500 ms would be over after this step, and the check for one sleeper would
            // fail. A wait of two seconds would still be pending after the full 1000 ms, and the
            // next tick would raise the count to 2.
            clock_->advance(std::chrono::milliseconds(999));
            // A failed comparison returns from this lambda only; the test is marked as failed but
            // me() goes on.
            QCOMPARE(clock_->pendingSleepers(), 1);
            clock_->advance(std::chrono::milliseconds(1));
        });
        turner.start(5);
        const auto failure = failureOf([&] {
            user = awaitTask(api_->me(cancelDuringWait ? cancelDuringWait->get_token() : std::stop_token()));
        });
        waits_ = waits;
        return failure;
    }
    // The waits seen by the latest runMe(), written whether the call succeeded or failed.
    int waits_ = 0;

private slots:
    void init() {
        // The emulator has to be running before a client is made from it.
        emulator_.start();
        clock_ = std::make_shared<Platform::ManualClock>();
        ClientOptions options;
        options.clock = clock_;
        options.requestTimeout = std::chrono::milliseconds(2000); // the "time-out" row waits this long
        api_ = emulator_.client(options);
    }
    void cleanup() {
        // The client is dropped before the emulator it talks to is stopped.
        api_.reset();
        emulator_.stop();
    }

    void theStatusCheckKeepsFeaturesInWireOrderAndUnknownOnesAsUnsupported() {
        emulator_.server->updateKnobs([](Emulator::Knobs &knobs) {
            // Known, unknown and repeated names are mixed so that sorting, dropping or merging
            // entries would all show.
            knobs.features = {QStringLiteral("velisk_killswitch"),
                              QStringLiteral("ios_velisk_killswitch"),
                              QStringLiteral("Tools3"),
                              QStringLiteral("ios_enable_share_as_image"),
                              QStringLiteral("velisk_killswitch"),
                              QStringLiteral("unsupported")};
        });
        const auto status = awaitTask(api_->accountStatus());
        // value() gives a default entry for a missing key, so the key is checked first and a wrong
        // one does not turn up later as a puzzling mismatch.
        QVERIFY(status.accounts.contains(QStringLiteral("default")));
        const auto entry = status.accounts.value(QStringLiteral("default"));
        QVERIFY(entry.account.accountId.startsWith(QStringLiteral("acct-")));
        using Key = Flagpole::RemoteFeatureFlagKey;
        // Six names in, six values out. The second name is unsupported although it differs from
        // the first only by its "ios_" prefix, so prefixes are not stripped. The repeated name
        // appears twice, and the literal "unsupported" gets the same value as an unknown name.
        const QList<Feature> expected{{Key::veliskKillswitch}, Feature::unsupported(),
                                      Feature::unsupported(),  {Key::enableShareAsImage},
                                      {Key::veliskKillswitch}, Feature::unsupported()};
        QCOMPARE(entry.features, std::optional<QList<Feature>>(expected));
        const auto sent = emulator_.only(QStringLiteral("accountCheck"));
        QCOMPARE(sent.method, QByteArray("GET"));
        QCOMPARE(sent.path, QStringLiteral("/backend-api/accounts/check/v4-2023-04-27"));
        QCOMPARE(api_->lastAPIResponse().get()->statusCode, 200);
    }

    void statusBodies_data() {
        QTest::addColumn<QByteArray>("body");
        // Where this is false the test ends after the decoding error, so the 0 in the features
        // column of those rows is not looked at.
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<int>("features"); // -1: no list
        QTest::newRow("features absent")
            << QByteArray(R"({"accounts": {"a": {"account": {"account_id": "1"}}}})") << true << -1;
        // Null counts as absent, while the empty list in the next row is a list with no entries;
        // the two must stay apart.
        QTest::newRow("features null")
            << QByteArray(R"({"accounts": {"a": {"account": {"account_id": "1"}, "features": null}}})")
            << true << -1;
        QTest::newRow("features empty")
            << QByteArray(R"({"accounts": {"a": {"account": {"account_id": "1"}, "features": []}}})") << true
            << 0;
        // The body decodes, but looking up "a" then gives a default entry, which has no list;
        // hence -1.
        QTest::newRow("no accounts") << QByteArray(R"({"accounts": {}})") << true << -1;
        // An unknown string is tolerated as unsupported, but an entry of another type fails the
        // whole answer.
        QTest::newRow("a feature that is a number")
            << QByteArray(R"({"accounts": {"a": {"account": {"account_id": "1"}, "features": [3]}}})")
            << false << 0;
        QTest::newRow("an account without its id")
            << QByteArray(R"({"accounts": {"a": {"account": {}}}})") << false << 0;
        QTest::newRow("accounts missing") << QByteArray("{}") << false << 0;
    }
    void statusBodies() {
        QFETCH(QByteArray, body);
        QFETCH(bool, decodes);
        QFETCH(int, features);
        emulator_.server->setFault(QStringLiteral("accountCheck"), fault([&](Emulator::Fault &f) {
                                       // A success status sends the body on to the decoder, so
                                       // that a failure here is about the body alone.
                                       f.status = 200;
                                       f.body = body;
                                   }));
        std::optional<AccountStatusResponse> status;
        const auto failure = failureOf([&] { status = awaitTask(api_->accountStatus()); });
        QCOMPARE(!failure, decodes);
        if (!decodes) {
            QVERIFY(as<DecodingError>(failure));
            return;
        }
        const auto entry = status->accounts.value(QStringLiteral("a"));
        // For -1 there must be no list at all. For 0 the list must exist, and its size is compared
        // next.
        QCOMPARE(entry.features.has_value(), features >= 0);
        if (features >= 0)
            QCOMPARE(entry.features->size(), features);
    }

    // Any JSON value in a 2xx is the backend's acceptance; a 2xx without JSON (an empty answer, a
    // captive portal's page) may not come from the backend at all, so it fails as a decoding error,
    // logged once with the response's type.
    void exportAndDeactivationAnswers_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("succeeds");
        // Both routes go through the same nine bodies. The route is put in front of each row name
        // to keep the names distinct.
        for (const QString &route : {QStringLiteral("dataExport"), QStringLiteral("deactivate")}) {
            const QByteArray name = route.toLatin1();
            QTest::newRow(name + " 200 {}") << route << 200 << QByteArray("{}") << true;
            QTest::newRow(name + " 200 null") << route << 200 << QByteArray("null") << true;
            QTest::newRow(name + " 201 array") << route << 201 << QByteArray(R"([1, {"a": []}])") << true;
            QTest::newRow(name + " 202 string") << route << 202 << QByteArray(R"("queued")") << true;
            // A bare number is a whole JSON text, and blanks around it are allowed, so this tests
            // more than objects and arrays.
            QTest::newRow(name + " 200 number") << route << 200 << QByteArray(" 7 ") << true;
            // A 204 carries no body by definition, so it fails here although its status says
            // success.
            QTest::newRow(name + " 204 empty") << route << 204 << QByteArray() << false;
            QTest::newRow(name + " 202 not JSON") << route << 202 << QByteArray("accepted") << false;
            QTest::newRow(name + " 200 HTML page")
                << route << 200 << QByteArray("<html><body>Sign in to the network</body></html>") << false;
            // Starts as valid JSON and then breaks off, so a look at the first character would not
            // be enough to tell.
            QTest::newRow(name + " 200 cut JSON") << route << 200 << QByteArray(R"({"status": )") << false;
        }
    }
    void exportAndDeactivationAnswers() {
        QFETCH(QString, route);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, succeeds);
        emulator_.server->setFault(route, fault([&](Emulator::Fault &f) {
                                       f.status = status;
                                       f.body = body;
                                   }));
        // A client of its own, because the one from init() was made without this logger.
        const auto logger = std::make_shared<TestSupport::RecordingLogger>();
        ClientOptions options;
        options.logger = logger;
        const auto api = emulator_.client(options);
        // The route decides which call is made, which type name is expected in the log and which
        // path must have been asked.
        const bool exporting = route == u"dataExport";
        const auto failure = failureOf([&] {
            if (exporting)
                awaitTask(api->exportAccountData());
            else
                awaitTask(api->deleteAccount());
        });
        QCOMPARE(!failure, succeeds);
        if (succeeds) {
            QCOMPARE(logger->lines(), QStringList());
        } else {
            QVERIFY(as<DecodingError>(failure));
            // The whole list is compared, so a second line for the same failure would be noticed
            // as well.
            QCOMPARE(logger->lines(), QStringList(QStringLiteral("error: Cannot decode object of type %1.")
                                                      .arg(exporting ? "AccountDataExportResponse"
                                                                     : "AccountDeletionResponse")));
        }
        const auto sent = emulator_.only(route);
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.path, exporting ? QStringLiteral("/backend-api/accounts/data_export")
                                      : QStringLiteral("/backend-api/accounts/deactivate"));
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(bodyObject(sent), QJsonObject());
        // Qt also gives an empty object for a document that is not an object, so the comparison
        // above may not tell these apart. This makes sure that {} was sent and not an empty body,
        // null or a list.
        QCOMPARE(QJsonDocument::fromJson(sent.body).isObject(), true);
    }

    void exportAndDeactivationFailures() {
        emulator_.server->setFault(QStringLiteral("deactivate"), fault([](Emulator::Fault &f) {
                                       f.status = 500;
                                       f.body = R"({"detail": "later"})";
                                   }));
        // An error status is not decoded: it comes back as an APIError with the answer's body
        // unchanged, byte for byte.
        const auto failure = failureOf([&] { awaitTask(api_->deleteAccount()); });
        const auto *error = as<APIError>(failure);
        QVERIFY(error);
        QCOMPARE(error->statusCode(), 500);
        QCOMPARE(error->body(), QByteArray(R"({"detail": "later"})"));

        // Set only after the deactivation call, which needed a token to reach the emulator. From
        // here the provider throws, and the export must fail before it sends anything.
        emulator_.tokens->failure = std::make_exception_ptr(TokenRefused());
        QVERIFY(as<TokenRefused>(failureOf([&] { awaitTask(api_->exportAccountData()); })));
        QVERIFY(emulator_.server->requests(QStringLiteral("dataExport")).isEmpty());
    }

    void theCurrentUserDecodesWithOrWithoutAPicture() {
        std::optional<UserResponse> user;
        // The test ends here on a failure, so the lines below can read user without checking that
        // it holds a value.
        QVERIFY(!runMe(user));
        QCOMPARE(user->email, QStringLiteral("ada@example.com"));
        QCOMPARE(user->picture, std::optional<QString>(Emulator::LogoImages::url(emulator_.server->origin(),
                                                                                 QStringLiteral("avatar.png"))
                                                           .toString()));
        QVERIFY(user->created > 0);
        // Looked at before the second runMe() puts another request on the same route.
        const auto sent = emulator_.only(QStringLiteral("me"));
        QCOMPARE(sent.path, QStringLiteral("/backend-api/me"));
        QCOMPARE(sent.query, QStringLiteral("include_groups=true"));

        // An empty picture on the emulator's side has to come out as no picture, not as an empty
        // string.
        emulator_.server->updateKnobs([](Emulator::Knobs &knobs) { knobs.profile.picture.clear(); });
        QVERIFY(!runMe(user));
        QCOMPARE(user->picture, std::nullopt);
    }

    // Only a dropped connection is tried again, once, a second later; everything else is final.
    void theCurrentUserRetryRules_data() {
        QTest::addColumn<QString>("failure"); // of the first attempt
        QTest::addColumn<int>("times");       // how many attempts fail so
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("waits");
        QTest::addColumn<bool>("succeeds");
        // The first attempt fails and the second is answered: two requests with one wait between
        // them.
        QTest::newRow("dropped once") << "drop" << 1 << 2 << 1 << true;
        // The second attempt is dropped too. There is no third, so the waits stay at one and the
        // failure reaches the caller.
        QTest::newRow("dropped twice") << "drop" << 2 << 2 << 1 << false;
        // The fault covers one request only, here and in the rows below. A wrong second attempt
        // would therefore be answered properly and show as a success.
        QTest::newRow("401") << "401" << 1 << 1 << 0 << false;
        QTest::newRow("500") << "500" << 1 << 1 << 0 << false;
        // A time-out is a TransportError just like a drop, so the retry has to depend on the kind
        // of the error and not on its type.
        QTest::newRow("time-out") << "slow" << 1 << 1 << 0 << false;
        QTest::newRow("email missing") << "noEmail" << 1 << 1 << 0 << false;
    }
    void theCurrentUserRetryRules() {
        QFETCH(QString, failure);
        QFETCH(int, times);
        QFETCH(int, requests);
        QFETCH(int, waits);
        QFETCH(bool, succeeds);
        emulator_.server->setFault(QStringLiteral("me"), fault([&](Emulator::Fault &f) {
                                       f.times = times;
                                       // Broken off inside the body: a connection closed before any
                                       // answer is sent again by Qt itself and never reaches us.
                                       if (failure == u"drop")
                                           f.dropAfterBytes = 5;
                                       else if (failure == u"slow")
                                           f.delayMs = 30'000;
                                       else if (failure == u"noEmail") {
                                           // A proper 200 without the email field: the transport
                                           // is content and only the decoding fails.
                                           f.status = 200;
                                           f.body = R"({"id": "u", "name": "Ada", "created": 1})";
                                       } else
                                           f.status = failure.toInt();
                                   }));
        std::optional<UserResponse> user;
        const auto error = runMe(user);
        QCOMPARE(!error, succeeds);
        // Qt itself sends a request again, once, when a reused connection breaks before it has read
        // the answer's head; on a loaded machine the cut can land there.
        const qsizetype sent = emulator_.server->requests(QStringLiteral("me")).size();
        // The rows with a drop may show 3 requests instead of 2; all other rows must show exactly
        // 1.
        QVERIFY2(sent == requests || (failure == u"drop" && sent == requests + 1),
                 qPrintable(QString::number(sent)));
        // This count allows no extra one: it covers only sleeps on the client's clock, and a
        // request that Qt repeats by itself does not sleep there.
        QCOMPARE(waits_, waits);
        // In the row that succeeds after one drop there is no error to look into, hence the second
        // condition.
        if (failure == u"drop" && !succeeds)
            QCOMPARE(as<TransportError>(error)->kind(), TransportError::Kind::connectionLost);
        if (failure == u"slow")
            QCOMPARE(as<TransportError>(error)->kind(), TransportError::Kind::timedOut);
        if (failure == u"noEmail")
            QVERIFY(as<DecodingError>(error));
        if (failure == u"401" || failure == u"500")
            QCOMPARE(as<APIError>(error)->statusCode(), failure.toInt());
    }

    void aCancelDuringTheWaitSendsNoSecondRequest() {
        emulator_.server->setFault(QStringLiteral("me"), fault([](Emulator::Fault &f) {
                                       // Only the first request is cut, so a second one would be
                                       // answered and noted by the emulator.
                                       f.times = 1;
                                       f.dropAfterBytes = 5;
                                   }));
        std::optional<UserResponse> user;
        std::stop_source stop;
        QVERIFY(as<Platform::CancelledError>(runMe(user, &stop)));
        // One wait seen means that the cancel arrived between the attempts and not during the
        // first request. The single request below shows that the client gave up there.
        QCOMPARE(waits_, 1);
        QCOMPARE(emulator_.server->requests(QStringLiteral("me")).size(), 1);
    }
};

VANTREL_TEST_CLASS(AccountEndpointsTest)
#include "AccountEndpointsTest.moc"
