// The configurator against the emulator: the model chosen in the selector and the plug-ins chosen in
// its plug-in selection are what the new chat's first request carries, as the emulator records it;
// plug-ins only when the chosen model takes them.
#include "Auth/Auth.h"
#include "Support/Await.h"
#include "Support/EmulatorMainScreen.h"
#include "Support/TestMain.h"
#include "Tarvik/DomainServices.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString weatherPlugin = QStringLiteral("plugin-0c1b8a4e-1d2f-4a5b-9c3d-7e6f5a4b3c21");

} // namespace

class ConfiguratorEmulatorTest : public QObject {
    Q_OBJECT

private slots:
    void theFirstRequestCarriesTheChoices_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QJsonValue>("pluginIDs");
        QTest::newRow("a category's model") << "qrm-4" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("a model taking plug-ins") << "qrm-4-plugins" << QJsonValue(QJsonArray{weatherPlugin});
    }
    void theFirstRequestCarriesTheChoices() {
        QFETCH(QString, chosen);
        QFETCH(QJsonValue, pluginIDs);
        TestSupport::EmulatorMainScreen world;
        auto &services = world.container;
        std::unique_ptr<Vantrel::ConversationRootViewModel> root = world.screen(false);
        TestSupport::awaitTask(services.resolve(Auth::authKey)->login(Auth::LoginConnection::all));
        TestSupport::awaitTask(services.resolve(Tarvik::modelsProviderKey)->fetchModels(true));
        const auto plugins = services.resolve(Tarvik::pluginManagerKey);
        TestSupport::awaitTask(plugins->install(weatherPlugin));
        TestSupport::awaitTask(plugins->refreshInstalledPlugins());
        TestSupport::drainEvents();

        // The user picks a model, then marks the plug-in in the sheet.
        auto *configurator = root->conversationConfiguratorViewModel();
        auto *selector = configurator->segmentedModelSelectorViewModel();
        TestSupport::drainEvents();
        QCOMPARE(selector->categories().size(), 3);
        selector->select(chosen);
        auto *selection = configurator->pluginSelectionViewModel();
        TestSupport::drainEvents();
        if (!selection->selectedPluginIDs().contains(weatherPlugin))
            selection->toggle(weatherPlugin);
        TestSupport::drainEvents();

        world.server.clearRequests();
        TestSupport::awaitTask(root->conversationCoordinator()->submit(QStringLiteral("Hello")));
        TestSupport::drainEvents();
        // The submission starts the stream; the emulator records the request when it arrives.
        QTRY_VERIFY_WITH_TIMEOUT(!world.server.requests(QStringLiteral("stream")).isEmpty(),
                                 TestSupport::eventWaitMs);
        const auto sent = world.server.requests(QStringLiteral("stream"));
        const QJsonObject body = QJsonDocument::fromJson(sent.first().body).object();
        QCOMPARE(body.value("model").toString(), chosen);
        QCOMPARE(body.value("plugin_ids"), pluginIDs);
    }
};

VANTREL_GUI_TEST_CLASS(ConfiguratorEmulatorTest)
#include "ConfiguratorEmulatorTest.moc"
