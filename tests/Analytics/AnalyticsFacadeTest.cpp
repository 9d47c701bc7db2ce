/*
 * Checks the analytics facade against a back end that records its calls, the conversion of
 * property values to JSON, and the text that the print service writes. The facade is given a
 * factory and not a finished back end, so the tests see whether a back end was made as well as
 * what reached it. A second set-up must end the process, so those cases are named death scenarios
 * that a test starts by name and judges by the crash and the error text. The conversion and the
 * print service are tested directly, without a facade.
 */
#include "Analytics/AnalyticsFacade.h"
#include "Analytics/Analytics.h"
#include "Analytics/PrintService.h"
#include "OpaqueValue.h"
#include "Support/DeathTest.h"
#include "Support/TestMain.h"

#include <QDateTime>
#include <QJsonArray>
#include <QUrl>

using namespace Analytics;

namespace {

// A back end that remembers every call.
class RecordingService final : public AnalyticsService {
public:
    void setup() override { ++setups; }
    void setUserInfo(const std::optional<QString> &id) override { users.push_back(id); }
    void setDeviceId(const QString &id) override { devices.push_back(id); }
    void track(const QString &event, const std::optional<AnalyticsProperties> &properties) override {
        tracked.emplace_back(event, properties);
    }

    int setups = 0;
    std::vector<std::optional<QString>> users;
    std::vector<QString> devices;
    std::vector<std::pair<QString, std::optional<AnalyticsProperties>>> tracked;
};

// A facade over one recording back end, counting how often the facade made it.
struct Fixture {
    // The factory below hands out this same object, so the test can read what the facade forwarded
    // through its own pointer.
    std::shared_ptr<RecordingService> service = std::make_shared<RecordingService>();
    int made = 0;
    // The factory keeps this Fixture's address, so a Fixture must stay where it was built; the
    // tests hold it as a local variable.
    AnalyticsFacade facade{[this] {
        ++made;
        return service;
    }};

    void useEveryOperation() {
        facade.track(AnalyticsEvent::auth(AuthEvent::logout));
        facade.setUserInfo(QStringLiteral("user-1"));
        facade.setDeviceId(QStringLiteral("device-1"));
    }
};

} // namespace

// Gives the optional a meta type, which QTest::addColumn and QFETCH need to carry it as a data
// column.
Q_DECLARE_METATYPE(std::optional<QJsonValue>)

VANTREL_DEATH_SCENARIO(processWideSetupTwice) {
    // The scenario's name is repeated as text in the data rows of settingUpTwiceStopsTheProcess,
    // so a rename has to change both. Disabled set-ups are used here because even they count: the
    // second one must still stop the process.
    Analytics::setup(false, {});
    Analytics::setup(false, {});
}

VANTREL_DEATH_SCENARIO(facadeSetupTwice) {
    Fixture f;
    // The two calls differ in their argument, so the check covers a change of mind as well as a
    // plain repeat.
    f.facade.setup(true);
    f.facade.setup(false);
}

class AnalyticsFacadeTest : public QObject {
    Q_OBJECT

private slots:
    void nothingHappensBeforeTheSetUp() {
        Fixture f;
        f.useEveryOperation();
        // The factory raises made as soon as it is called, so 0 shows that no operation asked for
        // a back end.
        QCOMPARE(f.made, 0);
    }

    // The kill switch: no back end is ever made, nothing is forwarded.
    void aDisabledFacadeMakesNoBackEndAndDropsEverything() {
        Fixture f;
        f.facade.setup(false);
        f.useEveryOperation();
        QCOMPARE(f.made, 0);
    }

    void anEnabledFacadeForwardsNamesPropertiesAndIdentities() {
        Fixture f;
        f.facade.setup(true);
        // The back end is made and set up within setup itself, not at the first event.
        QCOMPARE(f.made, 1);
        QCOMPARE(f.service->setups, 1);

        const AnalyticsProperties rating{{"rating", "thumbsUp"}};
        f.facade.track(AnalyticsEvent::thread(ThreadEvent::ratedResult), rating);
        f.facade.track(AnalyticsEvent::deepLink(DeepLinkEvent::newThread));
        f.facade.setUserInfo(QStringLiteral("user-1"));
        f.facade.setUserInfo(std::nullopt);
        f.facade.setDeviceId(QStringLiteral("device-1"));

        // Five forwarded calls later both counts are still 1: the back end made at set-up serves
        // them all.
        QCOMPARE(f.made, 1);
        QCOMPARE(f.service->setups, 1);
        QCOMPARE(f.service->tracked.size(), std::size_t(2));
        QCOMPARE(f.service->tracked[0].first, QStringLiteral("iOS: Thread: Rated Result"));
        QCOMPARE(f.service->tracked[0].second, std::optional(rating));
        QCOMPARE(f.service->tracked[1].first, QStringLiteral("iOS: Deep Link: New Thread"));
        // An event tracked without properties arrives with none, which is not the same as an empty
        // map.
        QCOMPARE(f.service->tracked[1].second, std::nullopt);
        // The missing user id has to arrive as a call of its own and in order, not be swallowed.
        QCOMPARE(f.service->users,
                 (std::vector<std::optional<QString>>{QStringLiteral("user-1"), std::nullopt}));
        QCOMPARE(f.service->devices, std::vector<QString>{QStringLiteral("device-1")});
    }

    void settingUpTwiceStopsTheProcess_data() {
        QTest::addColumn<QString>("scenario");
        QTest::newRow("process-wide facade, disabled twice") << "processWideSetupTwice";
        QTest::newRow("facade enabled, then disabled") << "facadeSetupTwice";
    }
    void settingUpTwiceStopsTheProcess() {
        QFETCH(QString, scenario);
        const auto result = TestSupport::runDeathScenario(scenario);
        // A crash alone could have another cause; the message on standard error ties it to the
        // second set-up.
        QVERIFY2(result.crashed, qPrintable(result.standardError));
        QVERIFY2(result.standardError.contains("Attempting to configure analytics twice."),
                 qPrintable(result.standardError));
    }

    void propertiesKeepOnlyWhatTheClientTakes_data() {
        QTest::addColumn<QVariant>("value");
        // An empty optional means that the property must be left out. That differs from a
        // QJsonValue::Null, which is present and goes out as null.
        QTest::addColumn<std::optional<QJsonValue>>("sent");
        using Sent = std::optional<QJsonValue>;
        QTest::newRow("text") << QVariant("qrm_4") << Sent("qrm_4");
        QTest::newRow("int") << QVariant(3) << Sent(3);
        QTest::newRow("unsigned") << QVariant(3u) << Sent(3);
        // 2^40 needs more than 32 bits, so a conversion by way of int would show here.
        QTest::newRow("int64") << QVariant(qint64(1) << 40) << Sent(qint64(1) << 40);
        // 2^63 is one more than the largest qint64, so it goes out as a double, which holds this
        // power of two exactly.
        QTest::newRow("uint64 past the signed range")
            << QVariant(quint64(1) << 63) << Sent(double(quint64(1) << 63));
        QTest::newRow("double") << QVariant(0.5) << Sent(0.5);
        // 0.25 is exact in both float and double, so widening it leaves nothing to round and the
        // values compare equal.
        QTest::newRow("float") << QVariant(0.25f) << Sent(0.25);
        QTest::newRow("bool") << QVariant(false) << Sent(false);
        QTest::newRow("null") << QVariant() << Sent(QJsonValue::Null);
        QTest::newRow("nullptr") << QVariant::fromValue(nullptr) << Sent(QJsonValue::Null);
        // The moment reads 23:13:20.123 at its own offset of 3600 seconds and 22:13:20.123 in UTC.
        // The text has to be in UTC and keep the milliseconds.
        QTest::newRow("date") << QVariant(QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::OffsetFromUTC,
                                                                         3600))
                              << Sent("2023-11-14T22:13:20.123Z");
        QTest::newRow("url") << QVariant(QUrl("https://tarvik.com/a b")) << Sent("https://tarvik.com/a%20b");
        QTest::newRow("string list") << QVariant(QStringList{"a", "b"}) << Sent(QJsonArray{"a", "b"});
        QTest::newRow("nested list and map") << QVariant(QVariantList{1, QVariantMap{{"k", true}}})
                                             << Sent(QJsonArray{1, QJsonObject{{"k", true}}});
        QTest::newRow("custom structure") << QVariant::fromValue(AnalyticsTestSupport::Opaque{1}) << Sent();
        // Bytes are left out even when they would read as text.
        QTest::newRow("bytes") << QVariant(QByteArray("token")) << Sent();
        // One unsupported element removes the whole list, not just itself; the map below follows
        // the same rule.
        QTest::newRow("list holding a custom structure")
            << QVariant(QVariantList{1, QVariant::fromValue(AnalyticsTestSupport::Opaque{})}) << Sent();
        QTest::newRow("map holding a custom structure")
            << QVariant(QVariantHash{{"k", QVariant::fromValue(AnalyticsTestSupport::Opaque{})}}) << Sent();
    }
    void propertiesKeepOnlyWhatTheClientTakes() {
        QFETCH(QVariant, value);
        QFETCH(std::optional<QJsonValue>, sent);
        // An unsupported value next to a text: only the text goes.
        QJsonObject expected{{"connection", "apple"}};
        if (sent)
            expected.insert("value", *sent);
        QCOMPARE(toClientProperties({{"connection", "apple"}, {"value", value}}), expected);
    }

    void printServiceWritesOneLinePerEvent() {
        // The service writes to a stream it is given, so a temporary file, which the system
        // removes on closing, can catch its output.
        std::FILE *out = std::tmpfile();
        QVERIFY(out);
        PrintService service(out);
        service.track("iOS: App: Take Screenshot", std::nullopt);
        service.track("iOS: Thread: Rated Result", AnalyticsProperties{{"rating", "thumbsUp"}});
        // A stream that was written to must be repositioned before it is read; this also flushes
        // what the service wrote.
        std::rewind(out);
        char buffer[512] = {};
        const std::size_t length = std::fread(buffer, 1, sizeof buffer - 1, out);
        std::fclose(out);
        const QStringList lines = QString::fromUtf8(buffer, qsizetype(length)).split('\n');
        // Two lines that each end in a newline split into three parts, the last one empty. A
        // missing or an extra newline would change the count.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0],
                 QStringLiteral("[Analytics] Tracked iOS: App: Take Screenshot, properties: QMap()"));
        // How the map prints its values is left open: only the start of the line and the two words
        // are checked.
        QVERIFY2(lines[1].startsWith("[Analytics] Tracked iOS: Thread: Rated Result, properties: QMap(") &&
                     lines[1].contains("rating") && lines[1].contains("thumbsUp"),
                 qPrintable(lines[1]));
        QCOMPARE(lines[2], QString());
    }
};

VANTREL_TEST_CLASS(AnalyticsFacadeTest)
#include "AnalyticsFacadeTest.moc"
