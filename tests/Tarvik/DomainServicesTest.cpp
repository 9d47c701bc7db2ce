// The domain services' scopes in the container: one plug-in manager per login, shut down and made
// anew after logout, while the app-wide moderation service stays.
#include "Tarvik/DomainServices.h"
#include "ScriptedClient.h"
#include "Support/Await.h"
#include "Support/TestMain.h"

#include <QTest>

using namespace Tarvik;
using TestSupport::awaitTask;

class DomainServicesTest : public QObject {
    Q_OBJECT

private slots:
    void aLoginHasItsOwnPluginManager() {
        TarvikTest::ScriptedClient client;
        Platform::Container container;
        container.override(API::apiKey, client.api);
        registerDomainServices(container);

        const auto manager = container.resolve(pluginManagerKey);
        const auto moderation = container.resolve(moderationServiceKey);
        QCOMPARE(container.resolve(pluginManagerKey), manager);

        container.resetScope(Platform::Scope::Session);
        QVERIFY(container.resolve(pluginManagerKey) != manager);
        QCOMPARE(container.resolve(moderationServiceKey), moderation);
        // The container shut the old one down: it asks the backend for nothing more.
        QVERIFY_THROWS_EXCEPTION(Platform::CancelledError, awaitTask(manager->refreshInstalledPlugins()));
        QVERIFY(client.transport->requests.isEmpty());
    }
};

VANTREL_TEST_CLASS(DomainServicesTest)
#include "DomainServicesTest.moc"
