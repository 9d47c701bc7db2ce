/*
 * Joins two paged plug-in lists, the account's models and a stored selection into the published
 * values of State. Lists flow from a fetcher through a subscription into State, where
 * updateSelectedPlugins derives the visible selection from the installed list and the chosen ids.
 * An install or uninstall patches State after the backend's answer and also writes the new
 * installed list into the fetcher, from where it comes back through the subscription.
 * Subscriptions and waiting operations hold State weakly, and leave it alone once it is gone or
 * shut down.
 */
#include "Tarvik/PluginManager.h"
#include "API/API.h"

#include "Platform/Async/Spawn.h"
#include "Platform/Storage/AppFiles.h"

#include <QJsonArray>

#include <algorithm>

namespace Tarvik {

namespace {

bool anyModelSupportsPlugins(const QList<Model> &models) {
    return std::any_of(models.cbegin(), models.cend(),
                       [](const Model &model) { return model.supportsPlugins(); });
}

} // namespace

PluginManager::PluginManager(std::shared_ptr<API::API> api, std::shared_ptr<ModelsProvider> modelsProvider,
                             std::shared_ptr<Platform::KeyValueStore> userDefaults, Logging::Log log)
    : api_(std::move(api))
    , log_(log)
    , state_(std::make_shared<State>())
    , installedPluginFetcher_(
          std::make_shared<PluginFetcher>(api_, PluginFetcher::Filter{true}, installedPageSize))
    , availablePluginFetcher_(
          std::make_shared<PluginFetcher>(api_, PluginFetcher::Filter{false}, storePageSize)) {
    Platform::assertMainThread("PluginManager");
    state_->userDefaults = std::move(userDefaults);
    const std::weak_ptr<void> owner = state_;
    const std::weak_ptr<State> weakState = state_;
    const std::weak_ptr<PluginFetcher> installed = installedPluginFetcher_;

    // The installed list loads by itself when the account gains a model that can call plug-ins.
    bag_ += modelsProvider->modelsPublisher().subscribe(
        owner, [weakState, installed, log](const QList<Model> &models) {
            const auto state = weakState.lock();
            if (!state)
                return;
            // Only the step from no such model to at least one starts a load, so a model list
            // published again does not reload the plug-ins. Losing the last such model arms the
            // step again.
            const bool hadPluginsModel = state->hasPluginsModel;
            state->hasPluginsModel = anyModelSupportsPlugins(models);
            if (hadPluginsModel || !state->hasPluginsModel)
                return;
            if (const auto fetcher = installed.lock())
                refreshInstalledInBackground(weakState, fetcher, log);
        });

    bag_ += installedPluginFetcher_->pluginsPublisher().subscribe(
        owner, [weakState](const QList<Plugin> &plugins) {
            if (const auto state = weakState.lock()) {
                // Set before the selection is recomputed, because updateSelectedPlugins reads this
                // list.
                state->installedPlugins.set(plugins);
                state->updateSelectedPlugins();
            }
        });
    bag_ += installedPluginFetcher_->hasMoreItemsPublisher().subscribe(owner, [weakState](bool hasMore) {
        if (const auto state = weakState.lock())
            state->hasMoreInstalledPlugins.set(hasMore);
    });
    bag_ += availablePluginFetcher_->pluginsPublisher().subscribe(
        owner, [weakState](const QList<Plugin> &plugins) {
            if (const auto state = weakState.lock())
                state->availablePlugins.set(plugins);
        });
    bag_ += availablePluginFetcher_->hasMoreItemsPublisher().subscribe(owner, [weakState](bool hasMore) {
        if (const auto state = weakState.lock())
            state->hasMoreAvailablePlugins.set(hasMore);
    });

    // Fills the id set without storing or publishing anything. selectedPlugins follows when the
    // installed list arrives and its subscription recomputes the selection.
    if (state_->userDefaults) {
        if (const auto stored = state_->userDefaults->stringListValue(selectedPluginIDsKey))
            state_->selectedPluginIDs = QSet<QString>(stored->cbegin(), stored->cend());
    }
}

PluginManager::~PluginManager() = default;

// Only a FileError becomes null; other exceptions reach the caller.
std::shared_ptr<Platform::KeyValueStore> PluginManager::openUserDefaults() {
    try {
        return std::make_shared<Platform::KeyValueStore>(suiteName);
    } catch (const Platform::FileError &) {
        return nullptr;
    }
}

// The stop is requested first, so an operation resumed by the later steps already finds
// isShutDown() true and changes nothing. state_ itself stays, so the getters keep answering with
// the last values.
void PluginManager::shutdown() {
    state_->stop.request_stop();
    bag_.clear();
    // Dropping the fetchers cancels their running pages; their waiting callers get CancelledError.
    installedPluginFetcher_.reset();
    availablePluginFetcher_.reset();
}

// Has to run before an operation uses a fetcher, since shutdown() leaves both fetcher pointers
// null.
void PluginManager::requireRunning() const {
    if (state_->isShutDown())
        throw Platform::CancelledError();
}

QCoro::Task<QList<Plugin>> PluginManager::loadInstalled(QCoro::Task<QList<Plugin>> load,
                                                        std::weak_ptr<State> weakState,
                                                        std::weak_ptr<PluginFetcher> weakFetcher) {
    // Remembered before the wait, to be compared after it. If an install raises the count from 4
    // to 5 while the page is on its way, the selection is not pruned against that page.
    const auto changesBefore = [&weakState] {
        const auto state = weakState.lock();
        return state ? state->changes : 0;
    }();
    const QList<Plugin> plugins = co_await std::move(load);
    const auto state = weakState.lock();
    const auto fetcher = weakFetcher.lock();
    // While more pages remain, a selected id missing from the list may still be on a later one, so
    // nothing is forgotten yet.
    if (!state || !fetcher || state->isShutDown() || fetcher->hasMoreItems())
        co_return plugins;
    // A list read before an install or uninstall does not know of it.
    if (state->changes != changesBefore)
        co_return plugins;
    // The whole installed list is known now: a selected id that is not in it names a plug-in that
    // was uninstalled elsewhere. Left in place it would take up one of the three places without
    // showing in selectedPlugins, so the user could neither see nor unselect it.
    QSet<QString> installedIDs;
    // Read from the fetcher, because state->installedPlugins is filled by a subscription and may
    // still hold the previous list.
    for (const Plugin &plugin : fetcher->plugins())
        installedIDs.insert(plugin.id);
    const QSet<QString> kept = state->selectedPluginIDs & installedIDs;
    // kept is a subset of the selection, so equal sizes mean equal sets and nothing needs storing.
    // With a, b, c selected and a, c, d installed, kept is a, c: 2 differs from 3, and b is
    // dropped.
    if (kept.size() != state->selectedPluginIDs.size())
        state->changeSelection([&kept](QSet<QString> &ids) { ids = kept; });
    co_return plugins;
}

void PluginManager::installedListChanged(const std::shared_ptr<State> &state,
                                         const std::weak_ptr<PluginFetcher> &weakFetcher, Logging::Log log) {
    // Raised before the reload below starts, so that the reload takes the new count as its
    // starting point while loads begun earlier see a difference.
    ++state->changes;
    const auto fetcher = weakFetcher.lock();
    // invalidate() also cancels a running fetch-more, but only a refresh that was cut short is
    // begun again.
    if (fetcher && fetcher->invalidate())
        refreshInstalledInBackground(state, fetcher, std::move(log));
}

void PluginManager::refreshInstalledInBackground(const std::weak_ptr<State> &state,
                                                 const std::shared_ptr<PluginFetcher> &fetcher,
                                                 Logging::Log log) {
    // The spawned work holds State and the fetcher weakly, so it does not keep the fetcher alive
    // and shutdown() can still end the load by dropping it.
    Platform::spawn(logRefreshFailure(loadInstalled(fetcher->refresh(), state, fetcher), std::move(log)));
}

QCoro::Task<void> PluginManager::logRefreshFailure(QCoro::Task<QList<Plugin>> refresh, Logging::Log log) {
    // Nobody awaits the spawned task, so its exceptions have to end here.
    try {
        co_await std::move(refresh);
    } catch (const Platform::CancelledError &) {
        // A refresh cut short by a newer one or by logout is no failure.
    } catch (...) {
        log.error(QStringLiteral("Unable to refresh installed plugins"), std::current_exception());
    }
}

QCoro::Task<QList<Plugin>> PluginManager::refreshInstalledPlugins() {
    requireRunning();
    co_return co_await loadInstalled(installedPluginFetcher_->refresh(), state_, installedPluginFetcher_);
}

QCoro::Task<QList<Plugin>> PluginManager::fetchMoreInstalledPlugins() {
    requireRunning();
    // A further page may be the one that completes the list, so it takes the same path as a
    // refresh. With 130 installed plug-ins and pages of 100, the selection is pruned only after
    // this second page.
    co_return co_await loadInstalled(installedPluginFetcher_->fetchMoreItems(), state_,
                                     installedPluginFetcher_);
}

QCoro::Task<QList<Plugin>> PluginManager::refreshAvailablePlugins() {
    requireRunning();
    // The store's list says nothing about which selected ids are still installed, so no pruning
    // follows.
    co_return co_await availablePluginFetcher_->refresh();
}

QCoro::Task<QList<Plugin>> PluginManager::fetchMoreAvailablePlugins() {
    requireRunning();
    co_return co_await availablePluginFetcher_->fetchMoreItems();
}

QCoro::Task<Plugin> PluginManager::install(QString pluginID) {
    requireRunning();
    // Whatever is needed after the wait is copied into locals first, because the manager may be
    // gone by then; no member may be used after the co_await.
    const std::shared_ptr<API::API> api = api_;
    const std::weak_ptr<State> weakState = state_;
    const std::weak_ptr<PluginFetcher> installed = installedPluginFetcher_;
    const Logging::Log log = log_;
    const API::PluginUserSettings settings{true};
    const Plugin plugin(co_await api->updatePluginUserSettings(pluginID, settings, state_->stop.get_token()));
    const auto state = weakState.lock();
    // The backend has already made the change, so the caller still gets the plug-in, but local
    // state is left alone.
    if (!state || state->isShutDown())
        co_return plugin;
    // Comes before setPlugins, so that a load begun before the install is ended and cannot replace
    // the list written below with an older one.
    installedListChanged(state, installed, log);
    // Must precede installedPluginsAfterInstalling, which copies the entry out of availablePlugins
    // and would otherwise pick up the one from before the install.
    state->replacePlugin(plugin);
    if (const auto fetcher = installed.lock())
        fetcher->setPlugins(state->installedPluginsAfterInstalling(fetcher->plugins(), plugin));
    // With two ids selected the new plug-in becomes the third; with three it is installed but not
    // selected. It may show in selectedPlugins only later, when the fetcher's new list reaches
    // State and the selection is recomputed.
    if (state->selectedPluginIDs.size() < maxSelections)
        state->changeSelection([&pluginID](QSet<QString> &ids) { ids.insert(pluginID); });
    co_return plugin;
}

QCoro::Task<Plugin> PluginManager::uninstall(QString pluginID) {
    requireRunning();
    const std::shared_ptr<API::API> api = api_;
    const std::weak_ptr<State> weakState = state_;
    const std::weak_ptr<PluginFetcher> installed = installedPluginFetcher_;
    const Logging::Log log = log_;
    const API::PluginUserSettings settings{false};
    const Plugin plugin(co_await api->updatePluginUserSettings(pluginID, settings, state_->stop.get_token()));
    const auto state = weakState.lock();
    if (!state || state->isShutDown())
        co_return plugin;
    installedListChanged(state, installed, log);
    state->replacePlugin(plugin);
    // Recomputes selectedPlugins at once, so the plug-in leaves the selection without waiting for
    // the installed list to come round.
    state->changeSelection([&pluginID](QSet<QString> &ids) { ids.remove(pluginID); });
    // replacePlugin only swapped in the entry with its new setting; the entry itself is taken out
    // here, and State follows through the subscription.
    if (const auto fetcher = installed.lock()) {
        QList<Plugin> plugins = fetcher->plugins();
        plugins.removeIf([&pluginID](const Plugin &p) { return p.id == pluginID; });
        fetcher->setPlugins(std::move(plugins));
    }
    co_return plugin;
}

void PluginManager::select(const QString &pluginID) {
    Platform::assertMainThread("PluginManager::select");
    if (state_->isShutDown() || state_->selectedPluginIDs.size() >= maxSelections)
        return;
    state_->changeSelection([&pluginID](QSet<QString> &ids) { ids.insert(pluginID); });
}

void PluginManager::unselect(const QString &pluginID) {
    Platform::assertMainThread("PluginManager::unselect");
    if (state_->isShutDown())
        return;
    state_->changeSelection([&pluginID](QSet<QString> &ids) { ids.remove(pluginID); });
}

void PluginManager::resetSelectedPlugins() {
    Platform::assertMainThread("PluginManager::resetSelectedPlugins");
    // The ids in memory stay, so a later changeSelection would write the key again.
    if (state_->userDefaults)
        state_->userDefaults->remove(selectedPluginIDsKey);
}

void PluginManager::State::storeSelection() {
    if (!userDefaults)
        return;
    // An array of strings, the form the constructor reads back. Its order carries no meaning, as
    // QSet has none.
    QJsonArray ids;
    for (const QString &id : std::as_const(selectedPluginIDs))
        ids.append(id);
    userDefaults->setValue(selectedPluginIDsKey, ids);
}

void PluginManager::State::updateSelectedPlugins() {
    QList<Plugin> selected;
    // Walking the installed list rather than the id set gives a stable order and leaves out ids
    // without an installed plug-in.
    for (const Plugin &plugin : installedPlugins.get()) {
        if (selectedPluginIDs.contains(plugin.id))
            selected.append(plugin);
    }
    // Counts the plug-ins shown, not the ids, and is taken before selected is moved away.
    const bool full = selected.size() >= maxSelections;
    selectedPlugins.set(std::move(selected));
    hasReachedMaxSelections.set(full);
}

// Entries are swapped in place by id, so each list keeps its order and one without the id gains
// nothing.
void PluginManager::State::replacePlugin(const Plugin &plugin) {
    const auto replace = [&plugin](QList<Plugin> &plugins) {
        std::replace_if(
            plugins.begin(), plugins.end(), [&plugin](const Plugin &p) { return p.id == plugin.id; }, plugin);
    };
    availablePlugins.modify(replace);
    installedPlugins.modify(replace);
    selectedPlugins.modify(replace);
}

// Example: the store holds a (installed), b and c, the fetcher's list is a, d, and b was just
// installed. The first loop takes a and b and skips c; the second skips a as taken and adds d,
// giving a, b, d.
QList<Plugin> PluginManager::State::installedPluginsAfterInstalling(const QList<Plugin> &installed,
                                                                    const Plugin &plugin) const {
    QList<Plugin> result;
    QSet<QString> taken;
    for (const Plugin &candidate : availablePlugins.get()) {
        if (candidate.isInstalled || candidate.id == plugin.id) {
            result.append(candidate);
            taken.insert(candidate.id);
        }
    }
    // The fetcher's list has not had plugin put in place of its old entry.
    for (const Plugin &candidate : installed) {
        if (!taken.contains(candidate.id))
            result.append(candidate.id == plugin.id ? plugin : candidate);
    }
    return result;
}

} // namespace Tarvik
