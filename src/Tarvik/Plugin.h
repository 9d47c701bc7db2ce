#pragma once
// A plug-in the assistant may call, as the client keeps it: its manifest's display fields and the
// user's install setting. Messages name a plug-in by its namespace.
#include "API/PluginBodies.h"

#include <QHash>
#include <QString>
#include <QUrl>

#include <optional>

namespace Tarvik {

struct Plugin {
    enum class Auth { none, oauth, serviceHTTP, userHTTP, unsupported };

    Plugin() = default;
    // The wire plug-in's display fields and install setting; its OAuth client id is not kept.
    explicit Plugin(const API::APIPlugin &wire);

    QString id;
    QString namespace_;
    bool isInstalled = false;
    QString nameForHuman;
    QString descriptionForHuman;
    std::optional<QUrl> logoURL;
    Auth auth = Auth::none;

    bool operator==(const Plugin &) const = default;
};

// The plug-ins of a conversation by namespace; where two share one, the first is kept.
using PluginTable = QHash<QString, Plugin>;
PluginTable pluginTable(const QList<Plugin> &plugins);

// A call the assistant addresses to a plug-in, and a reply it writes from a plug-in's answer. Both
// are display values only, made afresh from the wire messages.
struct PluginCommand {
    QString pluginName;
    QString text;
    bool operator==(const PluginCommand &) const = default;
};

struct PluginOutput {
    QString pluginName;
    std::optional<QUrl> pluginLogoURL;
    QString markdown;
    bool operator==(const PluginOutput &) const = default;
};

} // namespace Tarvik
