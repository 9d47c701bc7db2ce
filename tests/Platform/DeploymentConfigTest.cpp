/*
 * Checks how the deployment settings are put together and when they are refused. Loading starts
 * from the defaults, lays the JSON file named by VANTREL_CONFIG over them and then the single
 * environment variables, so the environment wins. The refusal tests feed one bad value at a time
 * and expect a ConfigError whose text names the setting. Environments are built by hand, so the
 * variables of the machine running the tests have no influence.
 */
#include "Platform/Config/DeploymentConfig.h"
#include "Support/TestMain.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryFile>

using namespace Platform;

class DeploymentConfigTest : public QObject {
    Q_OBJECT

private slots:
    void defaultsPointAtTheLocalEmulator() {
        // An empty environment names no file and sets no variable, so the result must equal the
        // defaults field for field.
        const auto c = DeploymentConfig::load(QProcessEnvironment());
        QCOMPARE(c, DeploymentConfig::defaults());
        QCOMPARE(c.backendOrigin, QUrl("http://127.0.0.1:47110"));
        QCOMPARE(c.identityOrigin, QUrl("http://127.0.0.1:47110"));
        QCOMPARE(c.stagingBackendOrigin, QUrl("https://staging.tarvik.com"));
        QCOMPARE(c.clientId.size(), 32);
        QCOMPARE(c.logsEndpoint, QUrl("http://127.0.0.1:47110/intake/logs"));
    }

    void theSettingsPagesDefaultToSecureAddresses() {
        const auto c = DeploymentConfig::defaults();
        for (const QUrl &page : {c.helpCenterURL, c.termsOfUseURL, c.privacyPolicyURL}) {
            // An address can parse as valid and still have no host, so both are checked; the page
            // is printed on failure.
            QVERIFY2(page.isValid() && !page.host().isEmpty(), qPrintable(page.toString()));
            QCOMPARE(page.scheme(), QStringLiteral("https"));
        }
    }

    void fileThenEnvironmentOverride() {
        QTemporaryFile file;
        // A QTemporaryFile has no file name until it is opened, and closing it flushes the text
        // before load() reads it. The object must stay alive through the load because its
        // destructor deletes the file.
        QVERIFY(file.open());
        file.write("{\"backend_origin\": \"https://api.example.org\", \"client_id\": \"fromfile\","
                   " \"analytics_endpoint\": \"\"}");
        file.close();
        QProcessEnvironment env;
        env.insert("VANTREL_CONFIG", file.fileName());
        // The client id is set in both places to show which one wins. The backend origin is set
        // only in the file and must come through unchanged.
        env.insert("VANTREL_CLIENT_ID", "fromenv");
        env.insert("VANTREL_IDENTITY_ORIGIN", "https://login.example.org:8443/");
        const auto c = DeploymentConfig::load(env);
        QCOMPARE(c.backendOrigin, QUrl("https://api.example.org"));
        QCOMPARE(c.identityOrigin, QUrl("https://login.example.org:8443"));
        QCOMPARE(c.clientId, QString("fromenv"));
        QVERIFY(c.analyticsEndpoint.isEmpty());
    }

    // Tokens may travel in clear only where they never leave this device.
    void plainHttpOriginsOnlyToThisDevice_data() {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("127.0.0.1") << "http://127.0.0.1:47110" << true;
        QTest::newRow("other loopback address") << "http://127.0.0.2:8080" << true;
        QTest::newRow("loopback in short form") << "http://127.1" << true;
        QTest::newRow("localhost") << "http://localhost:8080" << true;
        QTest::newRow("::1") << "http://[::1]:8080" << true;
        QTest::newRow("https anywhere") << "https://login.example.org" << true;
        QTest::newRow("a local network address") << "http://192.168.1.20" << false;
        // This name and the next one only begin like a local host and may resolve to any machine,
        // so a check of the host's prefix would wrongly accept them.
        QTest::newRow("a name under localhost's look") << "http://localhost.example.org" << false;
        QTest::newRow("a name under a loopback address's look") << "http://127.0.0.1.example" << false;
    }
    void plainHttpOriginsOnlyToThisDevice() {
        QFETCH(QString, origin);
        QFETCH(bool, accepted);
        QTemporaryFile file;
        QVERIFY(file.open());
        // Only this one setting is in the file; the others keep their defaults, so a refusal can
        // only concern the identity origin.
        file.write(QJsonDocument(QJsonObject{{"identity_origin", origin}}).toJson());
        file.close();
        QProcessEnvironment env;
        env.insert("VANTREL_CONFIG", file.fileName());
        try {
            QCOMPARE(DeploymentConfig::load(env).identityOrigin, QUrl(origin));
            // Reached only when load() did not throw, so a refused origin that gets through fails
            // here. The catch block covers the opposite case, an acceptable origin that is
            // refused.
            QVERIFY(accepted);
        } catch (const ConfigError &e) {
            QVERIFY2(!accepted, e.what());
            QVERIFY2(QString(e.what()).contains("identity_origin"), e.what());
        }
    }

    // The third column is the text the error must contain. It is the key as written in the file,
    // such as backend_origin, even though the value arrives through an environment variable.
    void malformedSettingsAreRejectedByName_data() {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("named");
        QTest::newRow("origin with a path") << "VANTREL_BACKEND_ORIGIN"
                                            << "https://h/backend-api"
                                            << "backend_origin";
        QTest::newRow("not http") << "VANTREL_IDENTITY_ORIGIN"
                                  << "file:///etc"
                                  << "identity_origin";
        QTest::newRow("no host") << "VANTREL_BACKEND_ORIGIN"
                                 << "https://"
                                 << "backend_origin";
        // The value holds a user name and password, which the error text must not repeat; the last
        // check of the test looks for them.
        QTest::newRow("credentials") << "VANTREL_BACKEND_ORIGIN"
                                     << "https://u:p@h"
                                     << "backend_origin";
        QTest::newRow("endpoint with query") << "VANTREL_LOGS_ENDPOINT"
                                             << "https://h/x?a=1"
                                             << "logs_endpoint";
        // A file that is named but missing is an error; falling back to the defaults would hide
        // the mistake and connect to the wrong place.
        QTest::newRow("missing file") << "VANTREL_CONFIG"
                                      << "/nonexistent/vantrel.json"
                                      << "configuration file";
        QTest::newRow("backend in clear") << "VANTREL_BACKEND_ORIGIN"
                                          << "http://api.example.org"
                                          << "backend_origin";
        QTest::newRow("onboarding page in clear") << "VANTREL_ONBOARDING_ORIGIN"
                                                  << "http://platform.example.org"
                                                  << "onboarding_origin";
        // An origin is scheme, host and port only, so an address with a path is refused even over
        // https.
        QTest::newRow("profile claim with a path") << "VANTREL_PROFILE_CLAIM_ORIGIN"
                                                   << "https://api.example.org/profile"
                                                   << "profile_claim_origin";
        // A JSON file may write half a character ("\ud800"); the address would not be the one opened.
        QTest::newRow("half a character") << "VANTREL_HELP_CENTER_URL"
                                          << "https://help.example.org/a" + QString(QChar(0xd800)) + "b"
                                          << "help_center_url";
        QTest::newRow("page in clear") << "VANTREL_PRIVACY_POLICY_URL"
                                       << "http://tarvik.example/privacy"
                                       << "privacy_policy_url";
    }
    void malformedSettingsAreRejectedByName() {
        QFETCH(QString, variable);
        QFETCH(QString, value);
        QFETCH(QString, named);
        QProcessEnvironment env;
        // One variable in an otherwise empty environment, so the error can come only from the
        // value under test.
        env.insert(variable, value);
        try {
            DeploymentConfig::load(env);
            QFAIL("expected a ConfigError");
        } catch (const ConfigError &e) {
            QVERIFY2(QString(e.what()).contains(named), e.what());
            QVERIFY(!QString(e.what()).contains("u:p"));
        }
    }
};

VANTREL_TEST_CLASS(DeploymentConfigTest)
#include "DeploymentConfigTest.moc"
