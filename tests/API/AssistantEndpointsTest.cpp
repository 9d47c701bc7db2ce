// The models and plug-in endpoints against the emulator: queries as sent, the decoded catalogue with
// its optional parts and catch-all kinds, plug-in calls that stay on the deployment's backend under a
// staff override, and answers that break their type.
#include "API/ModelsBodies.h"
#include "API/PluginBodies.h"
#include "EmulatorClient.h"
#include "Support/TestMain.h"

#include <QTest>

using namespace API;
using namespace APITestSupport;
using TestSupport::awaitTask;

// Each test calls the real client and checks both ends: the request as the emulator logged it and
// the value the client decoded from the answer. Qt Test runs init() and cleanup() around each
// function and each data row, so planted faults, settings and installed plug-ins do not carry
// over. The two body tests plant a 200 answer with a body of their own and check whether it
// decodes. A client takes its base URL from the settings when it is built, so an override has to
// be set before client() is called.
class AssistantEndpointsTest : public QObject {
    Q_OBJECT

    EmulatorClient emulator_;

private slots:
    void init() { emulator_.start(); }
    // The clients are locals of the test functions, so they have let go of the network manager by
    // the time stop() drops it.
    void cleanup() { emulator_.stop(); }

    void modelsAskForTheHistoryFilterOnlyWhenItIsOn() {
        auto api = emulator_.client();
        const auto models = awaitTask(api->models(false));
        // With the filter off the parameter is left out altogether, not sent as false.
        QCOMPARE(emulator_.server->requests(QStringLiteral("models")).last().query, QString());
        awaitTask(api->models(true));
        // The route has been asked twice by now, so only() would give an empty request; last()
        // picks the call with the filter on.
        const auto sent = emulator_.server->requests(QStringLiteral("models")).last();
        QCOMPARE(sent.path, QStringLiteral("/backend-api/models"));
        QCOMPARE(sent.query, QStringLiteral("history_and_training_disabled=true"));

        QCOMPARE(models.models.first().slug, QStringLiteral("qrm-3.5"));
        // A model that lists no tools reads as nullopt, which is not the same as an empty list.
        QCOMPARE(models.models.first().enabledTools, std::nullopt);
        QCOMPARE(models.models.last().enabledTools,
                 std::optional<QList<QString>>(QList<QString>{QStringLiteral("tools3")}));
        // The properties are dereferenced unchecked, so the emulator's first model has to carry
        // them.
        QCOMPARE(models.models.first().qualitativeProperties->reasoning,
                 std::optional<QList<qint64>>(QList<qint64>{3, 5}));
        // A kind of category this client does not know reads as unknown, its default model kept.
        QCOMPARE(models.categories->size(), 3);
        QCOMPARE(models.categories->at(0).category, ModelsResponseCategory::CategoryType::qrm3_5);
        QCOMPARE(models.categories->at(1).category, ModelsResponseCategory::CategoryType::qrm4);
        QCOMPARE(models.categories->at(2).category, ModelsResponseCategory::CategoryType::unknown);
        QCOMPARE(models.categories->at(2).defaultModel, QStringLiteral("qrm-4-plugins"));
    }

    void modelsBodies_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("decodes");
        // Holds just the keys a model cannot do without. The tags are an empty array here, and the
        // row without tags below differs only in lacking that key.
        const QByteArray model =
            R"({"slug": "m", "max_tokens": 1, "title": "M", "description": "d", "tags": []})";
        QTest::newRow("no categories, bare model, empty tags")
            << QByteArray(R"({"models": [)" + model + "]}") << true;
        // A category that is a string but not a listed one decodes, and modelsBodies() then
        // expects it to read as unknown.
        QTest::newRow("a group we do not know")
            << QByteArray(R"({"models": [], "categories": [{"category": "qrm_5", "human_category_name": "5",
                                                             "default_model": "m"}]})")
            << true;
        QTest::newRow("a model without tags")
            << QByteArray(R"({"models": [{"slug": "m", "max_tokens": 1, "title": "M", "description": "d"}]})")
            << false;
        // The catch-all takes unlisted strings only; a value of another JSON type still fails the
        // whole answer.
        QTest::newRow("a group that is a number")
            << QByteArray(R"({"models": [], "categories": [{"category": 4, "human_category_name": "4",
                                                             "default_model": "m"}]})")
            << false;
    }
    void modelsBodies() {
        QFETCH(QByteArray, body);
        QFETCH(bool, decodes);
        // fault() runs the lambda at once, so capturing the row's body by reference is fine. The
        // planted status is 200, so a failure comes from decoding and not from the status code.
        emulator_.server->setFault(QStringLiteral("models"), fault([&](Emulator::Fault &f) {
                                       f.status = 200;
                                       f.body = body;
                                   }));
        auto api = emulator_.client();
        std::optional<ModelsResponse> models;
        // Declared outside the lambda so that the answer outlives the call; it stays empty when
        // the call throws.
        const auto failure = failureOf([&] { models = awaitTask(api->models(false)); });
        // Checks both directions: a good body that fails and a bad body that decodes are both
        // caught. QCOMPARE returns on a mismatch, so below this line models has a value whenever
        // decodes is true.
        QCOMPARE(!failure, decodes);
        if (!decodes)
            QVERIFY(as<DecodingError>(failure));
        else if (models->categories)
            QCOMPARE(models->categories->first().category, ModelsResponseCategory::CategoryType::unknown);
    }

    // The staff override would receive the plug-in calls' token; they stay on the deployment's backend.
    void pluginCallsStayOnTheBackendUnderAStaffOverride() {
        // Has to come before client(), which reads the override once while building the client.
        emulator_.settings->setCustomBaseURL(emulator_.stagingBase());
        auto api = emulator_.client();
        const auto store = awaitTask(api->pluginList({0, 10, false}));
        QCOMPARE(store.count, 5);
        QCOMPARE(store.items.size(), 5);
        // Read while this is the only listing sent; after the second listing below, only() would
        // return an empty request.
        const auto listed = emulator_.only(QStringLiteral("plugins"));
        QCOMPARE(listed.path, QStringLiteral("/backend-api/aip/p"));
        QCOMPARE(listed.query, QStringLiteral("offset=0&limit=10&statuses=approved"));
        QVERIFY(listed.header("Host").startsWith("127.0.0.1:"));

        // Kinds and optional parts as the catalogue has them.
        QCOMPARE(store.items[0].manifest.auth.type, APIPluginManifestAuthType::none);
        QCOMPARE(store.items[1].manifest.auth.type, APIPluginManifestAuthType::oauth);
        QCOMPARE(store.items[2].manifest.auth.type, APIPluginManifestAuthType::serviceHTTP);
        // A missing logo is nullopt; an empty string in its place fails the page, as a row of
        // pluginBodies_data() shows.
        QCOMPARE(store.items[2].manifest.logoUrl, std::nullopt);
        QCOMPARE(store.items[3].manifest.auth.type, APIPluginManifestAuthType::userHTTP);
        QCOMPARE(store.items[4].manifest.auth.type, APIPluginManifestAuthType::unsupported);
        QCOMPARE(store.items[0].namespace_, QStringLiteral("weather"));

        const QString id = store.items[1].id;
        // The emulator remembers this change, and the installed-only listings further down depend
        // on it: one plug-in after installing, none after removing.
        const auto installed = awaitTask(api->updatePluginUserSettings(id, {true}));
        QCOMPARE(installed.id, id);
        QVERIFY(installed.userSettings.isInstalled);
        const auto patched = emulator_.only(QStringLiteral("pluginSettings"));
        QCOMPARE(patched.method, QByteArray("PATCH"));
        QCOMPARE(patched.path, QStringLiteral("/backend-api/aip/p/%1/user-settings").arg(id));
        // Comparing the whole object also catches a key that should not have been sent.
        QCOMPARE(bodyObject(patched), QJsonObject({{QStringLiteral("is_installed"), true}}));

        // The third field replaces the status filter with is_installed=true; the two are not sent
        // together.
        const auto mine = awaitTask(api->pluginList({0, 10, true}));
        QCOMPARE(mine.count, 1);
        QCOMPARE(emulator_.server->requests(QStringLiteral("plugins")).last().query,
                 QStringLiteral("offset=0&limit=10&is_installed=true"));

        QVERIFY(!awaitTask(api->updatePluginUserSettings(id, {false})).userSettings.isInstalled);
        QCOMPARE(bodyObject(emulator_.server->requests(QStringLiteral("pluginSettings")).last()),
                 QJsonObject({{QStringLiteral("is_installed"), false}}));
        QCOMPARE(awaitTask(api->pluginList({0, 10, true})).items.size(), 0);
    }

    void pluginBodies_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("decodes");
        // A fragment, not JSON in itself: the rows splice it into an item between its other keys.
        const QByteArray manifest = R"("manifest": {"name_for_human": "N", "description_for_human": "D",
                                                     "auth": {"type": "none"}})";
        QTest::newRow("an empty page") << QByteArray(R"({"count": 0, "items": []})") << true;
        QTest::newRow("no logo, no client id")
            << QByteArray(R"({"count": 1, "items": [{"id": "p", "namespace": "n", )" + manifest +
                          R"(, "user_settings": {"is_installed": false}}]})")
            << true;
        // Without user_settings one item fails the whole page; it is not skipped.
        QTest::newRow("no user settings")
            << QByteArray(R"({"count": 1, "items": [{"id": "p", "namespace": "n", )" + manifest + "}]}")
            << false;
        QTest::newRow("a manifest without auth")
            << QByteArray(
                   R"({"count": 1, "items": [{"id": "p", "namespace": "n", "manifest": {"name_for_human": "N",
                              "description_for_human": "D"}, "user_settings": {"is_installed": false}}]})")
            << false;
        // An optional field may be absent, but when present it has to be valid, so an empty string
        // is not taken as no logo.
        QTest::newRow("a logo that is no URL")
            << QByteArray(
                   R"({"count": 1, "items": [{"id": "p", "namespace": "n", "manifest": {"name_for_human": "N",
                              "description_for_human": "D", "auth": {"type": "none"}, "logo_url": ""},
                              "user_settings": {"is_installed": false}}]})")
            << false;
    }
    void pluginBodies() {
        QFETCH(QByteArray, body);
        QFETCH(bool, decodes);
        emulator_.server->setFault(QStringLiteral("plugins"), fault([&](Emulator::Fault &f) {
                                       f.status = 200;
                                       f.body = body;
                                   }));
        auto api = emulator_.client();
        std::optional<PluginListResponse> page;
        const auto failure = failureOf([&] { page = awaitTask(api->pluginList({0, 10, false})); });
        QCOMPARE(!failure, decodes);
        // The empty page decodes but has no first item, so the checks on optional parts are kept
        // to pages with items.
        if (!decodes) {
            QVERIFY(as<DecodingError>(failure));
        } else if (!page->items.isEmpty()) {
            QCOMPARE(page->items.first().manifest.logoUrl, std::nullopt);
            QCOMPARE(page->items.first().oauthClientId, std::nullopt);
        }
    }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output is included at the end, where the
// class is already defined.
VANTREL_TEST_CLASS(AssistantEndpointsTest)
#include "AssistantEndpointsTest.moc"
