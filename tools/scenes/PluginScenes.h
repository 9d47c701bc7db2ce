#pragma once
// The plug-in sheets for the scenes, over a plug-in service that answers as each scene needs, for a
// conversation of the app's own services on the local emulator, whose image host serves the logos
// (raster, vector, and some that fail). QML reads it as the singleton PluginScenes.
#include "Platform/Container/Container.h"
#include "Vantrel/UI/Plugins/PluginSelectionViewModel.h"
#include "Vantrel/UI/Plugins/PluginStoreViewModel.h"

#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <vector>

namespace TestSupport {
class EmulatorMainScreen;
}
namespace PluginsTest {
class ScriptedPluginService;
struct Gate;
} // namespace PluginsTest

class PluginScenes : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    PluginScenes();
    ~PluginScenes() override;

    // Four installed plug-ins, three of them selected: the notice shows.
    Q_INVOKABLE Vantrel::PluginSelectionViewModel *selection();
    // The store as "list" (installed, updating and new plug-ins; logos of each kind), "loading",
    // "error" or "empty".
    Q_INVOKABLE Vantrel::PluginStoreViewModel *store(const QString &content);

    // A file of the emulator's image host ("weather.png", the user's "avatar.png", ...).
    Q_INVOKABLE QUrl image(const QString &name) const;

    // Whether every logo under item has loaded or failed.
    Q_INVOKABLE bool logosSettled(QQuickItem *item) const;

private:
    QList<Tarvik::Plugin> samples() const;
    // A service whose calls are opened by answer, or never.
    std::shared_ptr<PluginsTest::ScriptedPluginService>
    service(std::function<void(PluginsTest::Gate &)> answer);
    // The screens' factories as the app registers them, over service and the world's web interface
    // and links.
    Platform::Container &screens(std::shared_ptr<PluginsTest::ScriptedPluginService> service);

    std::unique_ptr<TestSupport::EmulatorMainScreen> world_;
    std::vector<std::shared_ptr<PluginsTest::ScriptedPluginService>> services_;
    std::vector<std::unique_ptr<Platform::Container>> screens_;
};
