/*
 * Joins the plug-in service's published state to what the selection list shows. Lists and flags
 * flow in through subscriptions; the user's changes go out as select and unselect calls and come
 * back as a newly published selection. selectedPluginIDs_ and the list model's marks are set
 * together in one place, so they agree.
 */
#include "Vantrel/UI/Plugins/PluginSelectionViewModel.h"

#include "Tarvik/DomainServices.h"
#include "Vantrel/MakeOrNull.h"
#include "Vantrel/SharedServices.h"
#include "Vantrel/UI/Plugins/PluginStoreViewModel.h"

#include <algorithm>

namespace Vantrel {

PluginSelectionViewModel::Dependencies
PluginSelectionViewModel::Dependencies::resolve(Platform::Container &container) {
    return {
        .plugins = container.resolve(Tarvik::pluginServiceKey),
        .log = *container.resolve(logKey),
        .makeStore = *container.resolve(pluginStoreFactoryKey),
    };
}

// Members are built in declaration order, so dependencies_ is filled before loads_ copies the
// service pointer out of it. The load callbacks hold that pointer themselves and need nothing of
// this object.
PluginSelectionViewModel::PluginSelectionViewModel(Dependencies dependencies, CoordinatorPtr coordinator,
                                                   QObject *parent)
    : QObject(parent)
    , dependencies_(std::move(dependencies))
    , coordinator_(std::move(coordinator))
    , loads_(
          {
              .refresh = [plugins = dependencies_.plugins] { return plugins->refreshInstalledPlugins(); },
              .fetchMore = [plugins = dependencies_.plugins] { return plugins->fetchMoreInstalledPlugins(); },
              .refreshFailure = QStringLiteral("Unable to refresh installed plugins"),
              .fetchMoreFailure = QStringLiteral("Unable to fetch more installed plugins"),
              .refreshed = {},
          },
          dependencies_.log) {
    connect(&loads_, &PluginListLoads::changed, this, &PluginSelectionViewModel::changed);
    const auto &service = *dependencies_.plugins;
    bag_ += service.installedPluginsPublisher().subscribe(this, [this](const QList<Tarvik::Plugin> &list) {
        plugins_.setPlugins(list);
        emit changed();
    });
    bag_ += service.hasMoreInstalledPluginsPublisher().subscribe(this, [this](bool hasMore) {
        hasMoreItems_ = hasMore;
        emit changed();
    });
    bag_ += service.selectedPluginsPublisher().subscribe(this, [this](const QList<Tarvik::Plugin> &selected) {
        QSet<QString> ids;
        for (const Tarvik::Plugin &plugin : selected)
            ids.insert(plugin.id);
        setSelectedPluginIDs(ids);
    });
    bag_ += service.hasReachedMaxSelectionsPublisher().subscribe(this, [this](bool reached) {
        hasReachedMaxSelections_ = reached;
        emit changed();
    });
    // Every selection, the current one first, goes to this conversation's next message.
    bag_ += service.selectedPluginsPublisher().subscribe(
        this, [this](const QList<Tarvik::Plugin> &selected) { coordinator_->select(selected); });
}

// Rows win over everything: a running or failed refresh leaves a filled list on screen, and the
// spinner, error and empty states appear only without rows.
PluginListLoads::Content PluginSelectionViewModel::content() const {
    using Content = PluginListLoads::Content;
    if (!plugins_.plugins().isEmpty())
        return Content::List;
    if (loads_.isRefreshing())
        return Content::Spinner;
    return loads_.refreshError() ? Content::Error : Content::Empty;
}

QStringList PluginSelectionViewModel::selectedPluginIDList() const {
    QStringList ids(selectedPluginIDs_.cbegin(), selectedPluginIDs_.cend());
    // A QSet has no fixed order; sorting gives the same list for the same selection.
    ids.sort();
    return ids;
}

PluginStoreViewModel *PluginSelectionViewModel::pluginStoreViewModel() {
    // A null result is not final: store_ stays null and the next call tries again.
    if (!store_)
        store_ = makeOrNull(dependencies_.makeStore, this);
    return store_;
}

// Works on the difference from the shown selection: with {a, b} shown and {b, c} wanted, c is
// selected and a is unselected. current is a copy, so a selection published during the loops does
// not change what they walk through.
void PluginSelectionViewModel::changeSelection(const QStringList &ids) {
    const QSet<QString> wanted(ids.cbegin(), ids.cend());
    const QSet<QString> current = selectedPluginIDs_;
    for (const QString &id : (wanted - current)) {
        // The list model signals only rows whose mark changes, so setting current alone would tell
        // the view nothing. Adding the id and taking it away again signals its row twice.
        if (hasReachedMaxSelections_) {
            // Shown once with the mark and once without, so the list reads the mark again.
            setSelectedPluginIDs(current + QSet<QString>{id});
            setSelectedPluginIDs(current);
        } else {
            dependencies_.plugins->select(id);
        }
    }
    for (const QString &id : (current - wanted))
        dependencies_.plugins->unselect(id);
}

void PluginSelectionViewModel::toggle(const QString &pluginID) {
    QSet<QString> ids = selectedPluginIDs_;
    // remove returns false for an id that was not in the set, which is the case where it has to be
    // added.
    if (!ids.remove(pluginID))
        ids.insert(pluginID);
    changeSelection(QStringList(ids.cbegin(), ids.cend()));
}

void PluginSelectionViewModel::setSelectedPluginIDs(const QSet<QString> &ids) {
    selectedPluginIDs_ = ids;
    plugins_.setSelectedIDs(ids);
    emit selectedPluginIDsChanged();
}

} // namespace Vantrel
