#pragma once
// What the plug-in screens use of the plug-in manager: its published lists and flags, the loads
// behind them, installing, uninstalling and the selection. The manager is the one implementation; the
// screens' tests stand in for it with one whose loads end when the test says. Main thread;
// subscribers are served on the main thread.
#include "Platform/Reactive/Published.h"
#include "Tarvik/Plugin.h"

#include <qcoro/qcorotask.h>

namespace Tarvik {

class PluginService {
public:
    virtual ~PluginService() = default;

    virtual Platform::Publisher<QList<Plugin>> selectedPluginsPublisher() const = 0;
    virtual Platform::Publisher<QList<Plugin>> installedPluginsPublisher() const = 0;
    virtual Platform::Publisher<QList<Plugin>> availablePluginsPublisher() const = 0;
    virtual Platform::Publisher<bool> hasMoreInstalledPluginsPublisher() const = 0;
    virtual Platform::Publisher<bool> hasMoreAvailablePluginsPublisher() const = 0;
    virtual Platform::Publisher<bool> hasReachedMaxSelectionsPublisher() const = 0;

    virtual QCoro::Task<QList<Plugin>> refreshInstalledPlugins() = 0;
    virtual QCoro::Task<QList<Plugin>> fetchMoreInstalledPlugins() = 0;
    virtual QCoro::Task<QList<Plugin>> refreshAvailablePlugins() = 0;
    virtual QCoro::Task<QList<Plugin>> fetchMoreAvailablePlugins() = 0;
    virtual QCoro::Task<Plugin> install(QString pluginID) = 0;
    virtual QCoro::Task<Plugin> uninstall(QString pluginID) = 0;

    virtual void select(const QString &pluginID) = 0;
    virtual void unselect(const QString &pluginID) = 0;
};

} // namespace Tarvik
