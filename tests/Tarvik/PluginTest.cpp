// A plug-in as the client keeps it, made from the wire body the backend's plug-in lists carry.
#include "Tarvik/Plugin.h"
#include "Platform/Json/JsonCoding.h"
#include "Support/TestMain.h"

#include <QTest>

using namespace Tarvik;

// Decodes JSON text into an API::APIPlugin with the shared decoder, builds a Plugin from it and
// checks the result. One test runs the same full body once for each auth type and compares whole
// objects, so a single field carried over wrongly fails it. The other covers a body with no logo
// and a plug-in that is not installed.
class PluginTest : public QObject {
    Q_OBJECT

private slots:
    void fromWire_data() {
        QTest::addColumn<QString>("authType");
        QTest::addColumn<Plugin::Auth>("auth");
        QTest::newRow("none") << "none" << Plugin::Auth::none;
        QTest::newRow("oauth") << "oauth" << Plugin::Auth::oauth;
        QTest::newRow("service") << "service_http" << Plugin::Auth::serviceHTTP;
        QTest::newRow("user") << "user_http" << Plugin::Auth::userHTTP;
        QTest::newRow("unsupported") << "unsupported" << Plugin::Auth::unsupported;
        // A type the client has no value for falls back to unsupported and does not fail the
        // decoding.
        QTest::newRow("a kind not known yet") << "device_code" << Plugin::Auth::unsupported;
    }
    void fromWire() {
        QFETCH(QString, authType);
        QFETCH(Plugin::Auth, auth);
        const QByteArray body = QStringLiteral(R"({"id": "p-1", "namespace": "weather",
            "manifest": {"name_for_human": "Weather", "description_for_human": "Forecasts",
                         "auth": {"type": "%1"}, "logo_url": "https://w.example/logo.png"},
            "user_settings": {"is_installed": true}, "oauth_client_id": "client-9"})")
                                    .arg(authType)
                                    .toUtf8();
        const Plugin plugin(API::apiDecoder.decode<API::APIPlugin>(body));

        // Values nested under manifest and user_settings in the body are expected as direct fields
        // of the plug-in.
        Plugin expected;
        expected.id = QStringLiteral("p-1");
        expected.namespace_ = QStringLiteral("weather");
        expected.isInstalled = true;
        expected.nameForHuman = QStringLiteral("Weather");
        expected.descriptionForHuman = QStringLiteral("Forecasts");
        expected.logoURL = QUrl(QStringLiteral("https://w.example/logo.png"));
        expected.auth = auth;
        QCOMPARE(plugin, expected);
    }

    void withoutLogoOrInstall() {
        const Plugin plugin(API::apiDecoder.decode<API::APIPlugin>(R"({"id": "p", "namespace": "n",
            "manifest": {"name_for_human": "N", "description_for_human": "D", "auth": {"type": "none"}},
            "user_settings": {"is_installed": false}})"));
        // The logo_url key is absent from the body, which must give an empty optional and not an
        // empty URL.
        QVERIFY(!plugin.logoURL);
        QVERIFY(!plugin.isInstalled);
    }
};

VANTREL_TEST_CLASS(PluginTest)
#include "PluginTest.moc"
