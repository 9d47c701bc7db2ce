#include "Tarvik/Plugin.h"

namespace Tarvik {

PluginTable pluginTable(const QList<Plugin> &plugins) {
    PluginTable table;
    for (const Plugin &plugin : plugins) {
        if (!table.contains(plugin.namespace_))
            table.insert(plugin.namespace_, plugin);
    }
    return table;
}

} // namespace Tarvik
