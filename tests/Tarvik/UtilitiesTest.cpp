// The domain's small helpers: weak assignment, user id claim and duration text.
#include "Tarvik/Utilities.h"
#include "Platform/Reactive/Published.h"
#include "Support/Await.h"
#include "Support/TestMain.h"
#include "Tarvik/WeakAssign.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Tarvik;

namespace {

struct Root {
    int value = 0;
};

const QString authNamespace = QStringLiteral("https://vantrel.example/auth");

// Builds a token in the JWT form, header.payload.signature, with the first two parts in base64url
// without padding as the JWT standard asks. The last part is filler, as these tests read just the
// claims.
Platform::JwtClaims claimsWith(const QJsonObject &payload) {
    const auto part = [](const QByteArray &json) {
        return json.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    const QByteArray token = part(R"({"alg":"none"})") + '.' +
                             part(QJsonDocument(payload).toJson(QJsonDocument::Compact)) + ".sig";
    return Platform::JwtClaims::decode(QString::fromLatin1(token));
}

} // namespace

class UtilitiesTest : public QObject {
    Q_OBJECT

private slots:
    void weakAssignDropsValuesAfterItsObject() {
        Platform::Published<int> source(1);
        auto root = std::make_shared<Root>();
        const auto subscription = weakAssign(source.publisher(), &Root::value, root);
        // The value starts at 0, so reaching 1 shows that a subscriber gets the current value
        // without a new set. Delivery is awaited through the event loop.
        QTRY_COMPARE_WITH_TIMEOUT(root->value, 1, TestSupport::eventWaitMs);
        source.set(2);
        QTRY_COMPARE_WITH_TIMEOUT(root->value, 2, TestSupport::eventWaitMs);
        // The weak pointer watches the object after the last owning one is released. It expires,
        // so the subscription, still held here, does not keep its target alive.
        std::weak_ptr<Root> gone = root;
        root.reset();
        source.set(3); // delivered to nobody
        QCoreApplication::processEvents();
        QVERIFY(gone.expired());
    }

    void userIdClaim_data() {
        QTest::addColumn<QJsonObject>("payload");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("string") << QJsonObject{{authNamespace, QJsonObject{{"user_id", "user-1"}}}}
                                << std::optional<QString>("user-1");
        // A number is not turned into text: 7 gives no id, not "7".
        QTest::newRow("number") << QJsonObject{{authNamespace, QJsonObject{{"user_id", 7}}}}
                                << std::optional<QString>();
        QTest::newRow("claim not an object")
            << QJsonObject{{authNamespace, "user-1"}} << std::optional<QString>();
        QTest::newRow("no member") << QJsonObject{{authNamespace, QJsonObject{}}} << std::optional<QString>();
        QTest::newRow("no claim") << QJsonObject{{"sub", "x"}} << std::optional<QString>();
    }
    void userIdClaim() {
        QFETCH(QJsonObject, payload);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(userId(claimsWith(payload), authNamespace), expected);
    }

    void timestamps_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0:00";
        QTest::newRow("seconds filled") << 7.0 << "0:07";
        // 65.9 is cut to 65 whole seconds, one minute and five, not rounded to 66.
        QTest::newRow("fraction dropped") << 65.9 << "1:05";
        QTest::newRow("last minute of the hour") << 3599.0 << "59:59";
        QTest::newRow("an hour") << 3600.0 << "1:00:00";
        // 36061 is 10 * 3600 + 61, so ten hours, one minute, one second. Minutes get two digits
        // once hours are shown, while below an hour one digit can be enough, as in 1:05.
        QTest::newRow("long") << 36061.0 << "10:01:01";
        QTest::newRow("negative") << -3.0 << "0:00";
        // Infinity has no whole number of seconds, so it is shown as zero, just like the negative
        // value above.
        QTest::newRow("not finite") << std::numeric_limits<double>::infinity() << "0:00";
    }
    void timestamps() {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(asTimestamp(seconds), text);
    }
};

VANTREL_TEST_CLASS(UtilitiesTest)
#include "UtilitiesTest.moc"
