// The container's plug-in manager against the emulated backend through the real client: the
// installed list loaded once the account's models include a plug-in model, a plug-in installed from
// the store and selected, then uninstalled; and a logout while an install is on its way.
#include "API/EmulatorClient.h"
#include "PluginIds.h"
#include "Support/Await.h"
#include "Support/TestMain.h"
#include "Tarvik/DomainServices.h"

#include <QTest>

using namespace Tarvik;
using TestSupport::awaitTask;

using TarvikTest::pluginIds;

namespace {

const QString weather = QStringLiteral("plugin-0c1b8a4e-1d2f-4a5b-9c3d-7e6f5a4b3c21");

} // namespace

class PluginManagerEmulatorTest : public QObject {
    Q_OBJECT

    APITestSupport::EmulatorClient emulator_;
    std::unique_ptr<Platform::Container> container_;

private slots:
    void init() {
        emulator_.start();
        container_ = std::make_unique<Platform::Container>();
        container_->override(API::apiKey, std::shared_ptr<API::API>(emulator_.client()));
        registerDomainServices(*container_);
    }
    void cleanup() {
        if (const auto manager = container_->resolve(pluginManagerKey))
            manager->resetSelectedPlugins();
        container_->resetScope(Platform::Scope::Session);
        container_.reset();
        emulator_.stop();
    }

    void aStorePluginIsInstalledSelectedAndUninstalled() {
        const auto manager = container_->resolve(pluginManagerKey);
        awaitTask(container_->resolve(modelsProviderKey)->fetchModels(true));
        QTRY_COMPARE_WITH_TIMEOUT(emulator_.server->requests(QStringLiteral("plugins")).size(), 1,
                                  TestSupport::eventWaitMs);
        QCOMPARE(emulator_.server->requests(QStringLiteral("plugins")).first().query,
                 QStringLiteral("offset=0&limit=100&is_installed=true"));
        QTRY_VERIFY_WITH_TIMEOUT(!manager->hasMoreInstalledPlugins(), TestSupport::eventWaitMs);
        QVERIFY(manager->installedPlugins().isEmpty());

        QCOMPARE(awaitTask(manager->refreshAvailablePlugins()).size(), 5);
        QTRY_COMPARE_WITH_TIMEOUT(manager->availablePlugins().size(), 5, TestSupport::eventWaitMs);
        QVERIFY(awaitTask(manager->install(weather)).isInstalled);
        QTRY_COMPARE_WITH_TIMEOUT(pluginIds(manager->selectedPlugins()), QStringList{weather},
                                  TestSupport::eventWaitMs);
        QCOMPARE(pluginIds(manager->installedPlugins()), QStringList{weather});

        // The backend agrees, and a full reload keeps the selection.
        QCOMPARE(pluginIds(awaitTask(manager->refreshInstalledPlugins())), QStringList{weather});
        QTRY_COMPARE_WITH_TIMEOUT(pluginIds(manager->selectedPlugins()), QStringList{weather},
                                  TestSupport::eventWaitMs);

        QVERIFY(!awaitTask(manager->uninstall(weather)).isInstalled);
        QTRY_VERIFY_WITH_TIMEOUT(manager->selectedPlugins().isEmpty(), TestSupport::eventWaitMs);
        QVERIFY(manager->installedPlugins().isEmpty());
        QVERIFY(awaitTask(manager->refreshInstalledPlugins()).isEmpty());
    }

    // Logout while the backend still works on an install: the caller hears of the cancellation and
    // the dropped manager stores no selection for the next user.
    void anInstallCutShortByLogoutSelectsNothing() {
        emulator_.server->setFault(QStringLiteral("pluginSettings"),
                                   APITestSupport::fault([](Emulator::Fault &f) { f.delayMs = 2000; }));
        auto manager = container_->resolve(pluginManagerKey);
        auto install = manager->install(weather);
        container_->resetScope(Platform::Scope::Session);
        QVERIFY_THROWS_EXCEPTION(Platform::CancelledError, awaitTask(std::move(install)));
        QVERIFY(manager->selectedPlugins().isEmpty());
        manager.reset();

        const auto next = container_->resolve(pluginManagerKey);
        emulator_.server->clearFaults();
        awaitTask(next->install(QStringLiteral("plugin-2e3dac60-3f4b-4c7d-9e5f-9a8b7c6d5e43")));
        awaitTask(next->refreshInstalledPlugins());
        QTRY_COMPARE_WITH_TIMEOUT(pluginIds(next->selectedPlugins()),
                                  QStringList{QStringLiteral("plugin-2e3dac60-3f4b-4c7d-9e5f-9a8b7c6d5e43")},
                                  TestSupport::eventWaitMs);
    }
};

VANTREL_TEST_CLASS(PluginManagerEmulatorTest)
#include "PluginManagerEmulatorTest.moc"
