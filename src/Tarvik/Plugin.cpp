/*
 * Converts the backend's plug-in records into the client's Plugin values and indexes such values
 * by namespace.
 */
#include "Tarvik/Plugin.h"

namespace Tarvik {

namespace {

Plugin::Auth authFrom(API::APIPluginManifestAuthType type) {
    using Wire = API::APIPluginManifestAuthType;
    switch (type) {
    case Wire::none:
        return Plugin::Auth::none;
    case Wire::oauth:
        return Plugin::Auth::oauth;
    case Wire::serviceHTTP:
        return Plugin::Auth::serviceHTTP;
    case Wire::userHTTP:
        return Plugin::Auth::userHTTP;
    case Wire::unsupported:
        break;
    }
    // Shared by the unsupported case and a value outside the enumeration. With no default label, a
    // compiler can warn when a new enumerator is not handled.
    return Plugin::Auth::unsupported;
}

} // namespace

Plugin::Plugin(const API::APIPlugin &wire)
    : id(wire.id)
    , namespace_(wire.namespace_)
    , isInstalled(wire.userSettings.isInstalled)
    , nameForHuman(wire.manifest.nameForHuman)
    , descriptionForHuman(wire.manifest.descriptionForHuman)
    , logoURL(wire.manifest.logoUrl)
    , auth(authFrom(wire.manifest.auth.type)) {}

PluginTable pluginTable(const QList<Plugin> &plugins) {
    PluginTable table;
    for (const Plugin &plugin : plugins) {
        // QHash::insert would overwrite an existing entry, so this check makes the earlier plug-in
        // win.
        if (!table.contains(plugin.namespace_))
            table.insert(plugin.namespace_, plugin);
    }
    return table;
}

} // namespace Tarvik
