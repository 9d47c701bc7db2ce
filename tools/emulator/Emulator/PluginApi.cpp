/*
 * Lists the store's plug-ins in pages and switches one between installed and removed. The
 * catalogue is asked for anew on each request, while this class keeps only the set of installed
 * ids; withSettings() joins the two for the answer. Accepted changes are announced through
 * m_stateChanged, and saveState() and restoreState() carry the set across as JSON.
 */
#include "Emulator/PluginApi.h"

#include "Emulator/Catalog.h"
#include "Emulator/WireFormat.h"

#include <QJsonArray>

namespace Emulator {

// The controls are held by reference and must outlive this object, which in turn must outlive the
// routes that capture it.
PluginApi::PluginApi(Controls &controls, QUrl origin, std::function<void()> stateChanged)
    : m_controls(controls)
    , m_origin(std::move(origin))
    , m_stateChanged(std::move(stateChanged)) {}

QList<QJsonObject> PluginApi::catalogue() const {
    return Catalog::plugins(m_origin, m_controls.knobs().generatedPlugins);
}

void PluginApi::addRoutes(Router &router, const QString &base) {
    router.add(QStringLiteral("plugins"), "GET", base + QStringLiteral("/aip/p"), Access::Token,
               Service::Backend, [this](const HttpRequest &r, const RouteMatch &) { return list(r); });
    router.add(QStringLiteral("pluginSettings"), "PATCH", base + QStringLiteral("/aip/p/{id}/user-settings"),
               Access::Token, Service::Backend,
               [this](const HttpRequest &r, const RouteMatch &m) { return updateSettings(r, m); });
}

// Works on its own copy of the plug-in, so the catalogue entry passed in stays as it was.
QJsonObject PluginApi::withSettings(QJsonObject plugin) const {
    const bool installed = m_installed.contains(plugin.value(QStringLiteral("id")).toString());
    plugin.insert(QStringLiteral("user_settings"), QJsonObject{{QStringLiteral("is_installed"), installed},
                                                               {QStringLiteral("is_authenticated"), true}});
    return plugin;
}

ResponsePlan PluginApi::list(const HttpRequest &request) const {
    const QUrlQuery query = request.queryItems();
    bool offsetOk = false;
    bool limitOk = false;
    // A missing item reads as an empty text, which toInt refuses, so leaving out offset or limit
    // ends in the same 422 as a non-number.
    const int offset = query.queryItemValue(QStringLiteral("offset")).toInt(&offsetOk);
    const int limit = query.queryItemValue(QStringLiteral("limit")).toInt(&limitOk);
    if (!offsetOk || !limitOk || offset < 0 || limit < 0)
        return ResponsePlan::detail(422, QStringLiteral("offset and limit are required whole numbers"));
    // is_installed=true is enough by itself; with any other value, statuses=approved is needed.
    const bool installedOnly = query.queryItemValue(QStringLiteral("is_installed")) == u"true";
    if (!installedOnly && query.queryItemValue(QStringLiteral("statuses")) != u"approved")
        return ResponsePlan::detail(422, QStringLiteral("Ask for is_installed=true or statuses=approved"));
    QJsonArray matching;
    for (const QJsonObject &plugin : catalogue()) {
        if (!installedOnly || m_installed.contains(plugin.value(QStringLiteral("id")).toString()))
            matching.append(withSettings(plugin));
    }
    QJsonArray page;
    // Widened before adding, so that on 64-bit builds a huge limit cannot overflow int. With 10
    // matches, offset 8 and limit 5 give the last two, while count stays 10.
    for (qsizetype i = offset; i < matching.size() && i < qsizetype(offset) + limit; ++i)
        page.append(matching[i]);
    return ResponsePlan::json(
        200, QJsonObject{{QStringLiteral("items"), page}, {QStringLiteral("count"), matching.size()}});
}

ResponsePlan PluginApi::updateSettings(const HttpRequest &request, const RouteMatch &match) {
    const QString id = match.params.value(QStringLiteral("id"));
    // Held in a local because the iterator found below points into it and is used again for the
    // reply.
    const QList<QJsonObject> plugins = catalogue();
    const auto plugin = std::find_if(plugins.begin(), plugins.end(), [&](const QJsonObject &p) {
        return p.value(QStringLiteral("id")).toString() == id;
    });
    if (plugin == plugins.end())
        return ResponsePlan::detail(404, QStringLiteral("Plugin not found"));
    const auto body = WireFormat::object(request.body);
    if (!body || !body->value(QStringLiteral("is_installed")).isBool())
        return ResponsePlan::detail(422, QStringLiteral("is_installed is required"));
    if (body->value(QStringLiteral("is_installed")).toBool())
        m_installed.insert(id);
    else
        m_installed.remove(id);
    // Runs after the set is updated, so a callback that calls saveState() gets the new ids. It
    // also runs when the request changed nothing.
    m_stateChanged();
    return ResponsePlan::json(200, withSettings(*plugin));
}

QJsonArray PluginApi::saveState() const {
    // A QSet has no fixed order; sorting makes equal sets give equal output.
    QStringList ids = m_installed.values();
    ids.sort();
    return QJsonArray::fromStringList(ids);
}

void PluginApi::restoreState(const QJsonArray &installed) {
    // Adds to the ids already present and does not call m_stateChanged.
    for (const QJsonValue &id : installed)
        m_installed.insert(id.toString());
}

} // namespace Emulator
