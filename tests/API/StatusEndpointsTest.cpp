// The public status documents against the emulator: sent signed out, without a token, to the
// deployment's backend even under a staff override, with the testing override as the only query
// item; recorded for the unsupported-country observer; and documents that break their type.
#include "API/StatusBodies.h"
#include "EmulatorClient.h"
#include "Support/TestMain.h"

#include <QTest>

using namespace API;
using namespace APITestSupport;
using TestSupport::awaitTask;

namespace {

// The failure every test here plants in the token source, so a call that insisted on a token would
// meet this error instead of quietly getting one.
class SignedOut : public Platform::Error {
public:
    SignedOut()
        : Error("nobody is signed in") {}
};

// Status, message and button of a document, whichever of the two it is.
template <typename Response>
QStringList summaryOf(const Response &response) {
    // Always four entries in a fixed order, with "-" where the optional is unset. A present but
    // empty message would stay "", so absent and empty do not look alike; a document with nothing
    // but its status gives {"normal", "-", "-", "-"}.
    return {rawValue(response.status), response.message.value_or(QStringLiteral("-")),
            response.buttonUrl ? response.buttonUrl->toString() : QStringLiteral("-"),
            response.buttonTitle.value_or(QStringLiteral("-"))};
}

} // namespace

// Runs the two status checks of a real client against the emulator. Each test sets what the server
// answers, if it needs a fault, then builds a client, awaits one check and looks at the result,
// the request the emulator received or the client's last recorded response.
class StatusEndpointsTest : public QObject {
    Q_OBJECT

    EmulatorClient emulator_;

private slots:
    // Qt Test calls this before each data row as well as each plain test, so every client below is
    // built with a failing token source and a custom base URL already in place.
    void init() {
        emulator_.start();
        emulator_.tokens->failure = std::make_exception_ptr(SignedOut());
        emulator_.settings->setCustomBaseURL(emulator_.stagingBase());
    }
    void cleanup() { emulator_.stop(); }

    // An empty statusOverride means that none is requested; otherwise the emulator is expected to
    // answer with the very status asked for, which is why both columns hold the same text in those
    // rows.
    void theDocumentsGoWithoutATokenToTheBackend_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("statusOverride");
        QTest::addColumn<QString>("status");
        QTest::newRow("server status") << "serverStatus" << QString() << "normal";
        QTest::newRow("server status, full outage") << "serverStatus"
                                                    << "full_outage"
                                                    << "full_outage";
        QTest::newRow("app support") << "appSupportStatus" << QString() << "supported";
        QTest::newRow("app support, soft deprecation") << "appSupportStatus"
                                                       << "soft_deprecation"
                                                       << "soft_deprecation";
    }
    void theDocumentsGoWithoutATokenToTheBackend() {
        QFETCH(QString, route);
        QFETCH(QString, statusOverride);
        QFETCH(QString, status);
        auto api = emulator_.client();
        QStringList got;
        QString path;
        bool recordedAsTheDocument = false;
        // The two checks have different request and response types, so each branch reduces its
        // result to the common strings and flag that are compared once below.
        if (route == u"serverStatus") {
            ServerStatusRequest request;
            if (!statusOverride.isEmpty())
                request.overrideStatusForTesting = fromRawValue<ServerStatus>(statusOverride);
            got = summaryOf(awaitTask(api->failwhaleCheck(request)));
            path = QStringLiteral("/public-api/mobile/server_status/v1");
            // Read only after the await above, since it is that finished call whose record is
            // wanted. The request type tells the two documents apart where a status code could
            // not.
            recordedAsTheDocument =
                std::holds_alternative<APIResponse::FailWhale>(api->lastAPIResponse().get()->requestType);
        } else {
            SunsetRequest request;
            if (!statusOverride.isEmpty())
                request.overrideStatusForTesting = fromRawValue<SunsetStatus>(statusOverride);
            got = summaryOf(awaitTask(api->sunsetCheck(request)));
            path = QStringLiteral("/public-api/mobile/app_support_status/v1");
            recordedAsTheDocument =
                std::holds_alternative<APIResponse::Sunset>(api->lastAPIResponse().get()->requestType);
        }
        QCOMPARE(got, QStringList({status, "-", "-", "-"}));
        QVERIFY(recordedAsTheDocument);
        // Counting the calls catches more than the missing header does: a token that was asked
        // for, failed and was then ignored would also leave no Authorization header.
        QCOMPARE(emulator_.tokens->calls, 0);
        const auto sent = emulator_.only(route);
        QCOMPARE(sent.path, path);
        // The whole query is compared, so one extra item fails the row. With "full_outage" it must
        // be exactly override_status_for_testing=full_outage, and without an override it must be
        // empty.
        QCOMPARE(sent.query, statusOverride.isEmpty()
                                 ? QString()
                                 : QStringLiteral("override_status_for_testing=") + statusOverride);
        // Only the address and the colon are compared, leaving the port open.
        QVERIFY(sent.header("Host").startsWith("127.0.0.1:"));
        QVERIFY(!sent.hasHeader("Authorization"));
        QCOMPARE(sent.header("TVK-Device-Id"), QByteArray("DEVICE-1"));
    }

    // A refusal is a failed check, not an outage, and still feeds the record.
    void aRefusalThrowsAndIsRecorded() {
        emulator_.server->setFault(QStringLiteral("serverStatus"),
                                   fault([](Emulator::Fault &f) { f.status = 503; }));
        auto api = emulator_.client();
        const auto failure = failureOf([&] { awaitTask(api->failwhaleCheck({})); });
        // The same 503 has to show up twice, on the exception the caller catches and in the record
        // that outlives the call.
        QCOMPARE(as<APIError>(failure)->statusCode(), 503);
        QCOMPARE(api->lastAPIResponse().get()->statusCode, 503);
        QVERIFY(std::holds_alternative<APIResponse::FailWhale>(api->lastAPIResponse().get()->requestType));
    }

    // A decoded document always sums up to four entries, so an empty list cannot be mistaken for a
    // real summary and is free to mark failure.
    void serverStatusDocuments_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("summary"); // empty: the document does not decode
        QTest::newRow("everything")
            // Plain literals: moc reads "//" inside a raw string as a comment.
            << QByteArray("{\"status\": \"partial_outage\", \"message\": \"Slow\", "
                          "\"button_url\": \"https://status.example/\", \"button_title\": \"Details\"}")
            << QStringList{"partial_outage", "Slow", "https://status.example/", "Details"};
        QTest::newRow("camel-case keys too")
            << QByteArray("{\"status\": \"normal\", \"buttonUrl\": \"https://status.example/\"}")
            << QStringList{"normal", "-", "https://status.example/", "-"};
        QTest::newRow("button_url null") << QByteArray(R"({"status": "normal", "button_url": null})")
                                         << QStringList{"normal", "-", "-", "-"};
        // Unlike null, which counts as no button, an empty string is a value that has to be a URL,
        // and it fails the whole document.
        QTest::newRow("button_url empty")
            << QByteArray(R"({"status": "normal", "button_url": ""})") << QStringList();
        QTest::newRow("unknown status") << QByteArray(R"({"status": "degraded"})") << QStringList();
        QTest::newRow("no status") << QByteArray(R"({"message": "hi"})") << QStringList();
    }
    void serverStatusDocuments() {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, summary);
        emulator_.server->setFault(QStringLiteral("serverStatus"), fault([&](Emulator::Fault &f) {
                                       f.status = 200;
                                       f.body = body;
                                   }));
        auto api = emulator_.client();
        // Filled inside the lambda, so it stays empty when the check throws; the failing rows
        // return before anything reads it.
        std::optional<ServerStatusResponse> response;
        const auto failure = failureOf([&] { response = awaitTask(api->failwhaleCheck({})); });
        if (summary.isEmpty()) {
            QVERIFY(as<DecodingError>(failure));
            return;
        }
        // Has to precede the comparison: QVERIFY leaves the test on failure, so the optional is
        // dereferenced only once it holds a response.
        QVERIFY(!failure);
        QCOMPARE(summaryOf(*response), summary);
    }

    // Both rows carry the same status and the same date and differ only in the key, so the key
    // alone decides whether a date appears.
    void theDeprecationDateComesOnlyFromItsWireKey_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("hasDate");
        QTest::newRow("deprecation_datetime")
            << QByteArray(R"({"status": "soft_deprecation", "deprecation_datetime": "2025-03-01T00:00:00Z"})")
            << true;
        QTest::newRow("the field's own name")
            << QByteArray(R"({"status": "soft_deprecation", "deprecationDate": "2025-03-01T00:00:00Z"})")
            << false;
    }
    void theDeprecationDateComesOnlyFromItsWireKey() {
        QFETCH(QByteArray, body);
        QFETCH(bool, hasDate);
        emulator_.server->setFault(QStringLiteral("appSupportStatus"), fault([&](Emulator::Fault &f) {
                                       f.status = 200;
                                       f.body = body;
                                   }));
        auto api = emulator_.client();
        // Awaited without failureOf because both rows must decode: the unrecognised key is passed
        // over, not treated as an error.
        const auto response = awaitTask(api->sunsetCheck({}));
        QCOMPARE(response.status, SunsetStatus::softDeprecation);
        // Also guards the dereference below, as a mismatch ends the test here.
        QCOMPARE(response.deprecationDate.has_value(), hasDate);
        if (hasDate)
            QCOMPARE(*response.deprecationDate, QDateTime(QDate(2025, 3, 1), QTime(0, 0), Qt::UTC));
    }

    void anUnknownSupportStatusFails() {
        emulator_.server->setFault(QStringLiteral("appSupportStatus"), fault([](Emulator::Fault &f) {
                                       // A successful status makes the body the only thing that
                                       // can fail, hence a decoding error here and not the
                                       // APIError that a 503 gives.
                                       f.status = 200;
                                       f.body = R"({"status": "retired"})";
                                   }));
        auto api = emulator_.client();
        QVERIFY(as<DecodingError>(failureOf([&] { awaitTask(api->sunsetCheck({})); })));
    }
};

VANTREL_TEST_CLASS(StatusEndpointsTest)
#include "StatusEndpointsTest.moc"
