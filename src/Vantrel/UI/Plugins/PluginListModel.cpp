/*
 * Serves a list of plug-ins to a QML view as rows, with the selected and updating marks kept
 * beside the plug-ins as sets of ids. setPlugins chooses between changing rows in place, appending
 * rows and a full reset. The marks are looked up by id when data is asked for, so they survive a
 * change of the list and may name plug-ins that have no row.
 */
#include "Vantrel/UI/Plugins/PluginListModel.h"

#include "Platform/Config/DeploymentConfig.h"
#include "Vantrel/UI/Blocking/ServiceLinks.h"

#include <algorithm>

namespace Vantrel {

namespace {

// Compares the first count rows by id and in order. Both lists must hold at least count items,
// which setPlugins checks by size before it calls this.
bool sameIDs(const QList<Tarvik::Plugin> &a, const QList<Tarvik::Plugin> &b, qsizetype count) {
    return std::equal(a.cbegin(), a.cbegin() + count, b.cbegin(),
                      [](const Tarvik::Plugin &x, const Tarvik::Plugin &y) { return x.id == y.id; });
}

} // namespace

QUrl shownLogoURL(const std::optional<QUrl> &logoURL) {
    if (!logoURL || !ServiceLinks::isAllowed(*logoURL))
        return {};
    const bool secure = logoURL->scheme().compare(u"https", Qt::CaseInsensitive) == 0;
    return secure || Platform::isSafeForCredentials(*logoURL) ? *logoURL : QUrl();
}

int PluginListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(plugins_.size());
}

QVariant PluginListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= plugins_.size())
        return {};
    const Tarvik::Plugin &plugin = plugins_.at(index.row());
    switch (role) {
    case IdRole:
        return plugin.id;
    case NameRole:
        return plugin.nameForHuman;
    case DescriptionRole:
        return plugin.descriptionForHuman;
    case LogoRole:
        return shownLogoURL(plugin.logoURL);
    case InstalledRole:
        return plugin.isInstalled;
    case SelectedRole:
        return selected_.contains(plugin.id);
    case UpdatingRole:
        return updating_.contains(plugin.id);
    default:
        return {};
    }
}

QHash<int, QByteArray> PluginListModel::roleNames() const {
    return {{IdRole, "pluginID"},      {NameRole, "name"},           {DescriptionRole, "pluginDescription"},
            {LogoRole, "logoURL"},     {InstalledRole, "installed"}, {SelectedRole, "selected"},
            {UpdatingRole, "updating"}};
}

void PluginListModel::setPlugins(const QList<Tarvik::Plugin> &plugins) {
    const qsizetype kept = plugins_.size();
    if (plugins.size() >= kept && kept > 0 && sameIDs(plugins_, plugins, kept)) {
        // The same plug-ins, perhaps with a page more: rows change in place and new ones are added.
        QList<int> changedRows;
        // Compared while plugins_ still holds the old rows. The signals wait until the new rows
        // are in, since a view may read data as soon as it hears dataChanged.
        for (qsizetype row = 0; row < kept; ++row)
            if (!(plugins_.at(row) == plugins.at(row)))
                changedRows.append(int(row));
        if (plugins.size() > kept) {
            // Both row numbers are inclusive: going from 20 plug-ins to 25 inserts rows 20 to 24.
            beginInsertRows({}, int(kept), int(plugins.size() - 1));
            plugins_ = plugins;
            endInsertRows();
        } else {
            plugins_ = plugins;
        }
        for (const int row : changedRows)
            emit dataChanged(index(row), index(row));
        return;
    }
    // A first fill, a shorter list, or a different id or order among the kept rows ends up here.
    beginResetModel();
    plugins_ = plugins;
    endResetModel();
}

void PluginListModel::setMarks(QSet<QString> &marks, const QSet<QString> &ids, Role role) {
    // The ids that are in just one of the two sets: {a, b} followed by {b, c} gives {a, c}, so b's
    // row is not signalled.
    const QSet<QString> changed = (marks - ids) | (ids - marks);
    marks = ids;
    rowsChanged(changed, {role});
}

void PluginListModel::rowsChanged(const QSet<QString> &ids, const QList<int> &roles) {
    if (ids.isEmpty())
        return;
    for (qsizetype row = 0; row < plugins_.size(); ++row)
        if (ids.contains(plugins_.at(row).id))
            emit dataChanged(index(int(row)), index(int(row)), roles);
}

} // namespace Vantrel
