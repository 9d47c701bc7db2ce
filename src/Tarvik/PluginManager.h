#pragma once
// Everything the client knows about the signed-in user's plug-ins: the installed list and the
// approved store, each paged by its own fetcher; installing and uninstalling; and the selection a new
// conversation starts with, at most three plug-ins, kept across launches in a user-defaults suite.
// The installed list loads by itself once the account has a model that can call plug-ins. One
// manager per signed-in user. Main thread; subscribers are served on the main thread.
#include "Platform/Reactive/Published.h"
#include "Platform/Storage/KeyValueStore.h"
#include "Tarvik/Loggers.h"
#include "Tarvik/ModelsProvider.h"
#include "Tarvik/Plugin.h"
#include "Tarvik/PluginFetcher.h"
#include "Tarvik/PluginService.h"

#include <QSet>
#include <qcoro/qcorotask.h>

#include <memory>
#include <stop_token>

namespace API {
class API;
}

namespace Tarvik {

class PluginManager final : public PluginService {
public:
    // A selection that already holds this many ids takes no more.
    static constexpr qsizetype maxSelections = 3;
    static constexpr qint64 installedPageSize = 100;
    static constexpr qint64 storePageSize = 20;
    static inline const QString suiteName = QStringLiteral("com.tarvik.plugins");
    static inline const QString selectedPluginIDsKey = QStringLiteral("selectedPluginIDs");

    // userDefaults is the suite that keeps the selection; without it the selection lives in memory
    // only. A stored selection that is not an array of strings is ignored as a whole. log receives
    // the failures of the installed list's automatic refresh, the only ones nobody else sees.
    PluginManager(std::shared_ptr<API::API> api, std::shared_ptr<ModelsProvider> modelsProvider,
                  std::shared_ptr<Platform::KeyValueStore> userDefaults,
                  Logging::Log log = Loggers::plugins());
    ~PluginManager() override;
    // The app's suite of the selection, or null when it cannot be opened.
    static std::shared_ptr<Platform::KeyValueStore> openUserDefaults();
    PluginManager(const PluginManager &) = delete;
    PluginManager &operator=(const PluginManager &) = delete;

    // The installed plug-ins whose ids are selected, in installed order.
    QList<Plugin> selectedPlugins() const { return state_->selectedPlugins.get(); }
    Platform::Publisher<QList<Plugin>> selectedPluginsPublisher() const override {
        return state_->selectedPlugins.publisher();
    }
    QList<Plugin> installedPlugins() const { return state_->installedPlugins.get(); }
    Platform::Publisher<QList<Plugin>> installedPluginsPublisher() const override {
        return state_->installedPlugins.publisher();
    }
    QList<Plugin> availablePlugins() const { return state_->availablePlugins.get(); }
    Platform::Publisher<QList<Plugin>> availablePluginsPublisher() const override {
        return state_->availablePlugins.publisher();
    }
    // True until the fetchers' own flags have been delivered.
    bool hasMoreInstalledPlugins() const { return state_->hasMoreInstalledPlugins.get(); }
    Platform::Publisher<bool> hasMoreInstalledPluginsPublisher() const override {
        return state_->hasMoreInstalledPlugins.publisher();
    }
    bool hasMoreAvailablePlugins() const { return state_->hasMoreAvailablePlugins.get(); }
    Platform::Publisher<bool> hasMoreAvailablePluginsPublisher() const override {
        return state_->hasMoreAvailablePlugins.publisher();
    }
    bool hasReachedMaxSelections() const { return state_->hasReachedMaxSelections.get(); }
    Platform::Publisher<bool> hasReachedMaxSelectionsPublisher() const override {
        return state_->hasReachedMaxSelections.publisher();
    }

    // The fetchers' lists as they return them; the manager's published lists follow on a later turn.
    // Failures pass unchanged and are not logged. After shutdown() they throw CancelledError.
    QCoro::Task<QList<Plugin>> refreshInstalledPlugins() override;
    QCoro::Task<QList<Plugin>> fetchMoreInstalledPlugins() override;
    QCoro::Task<QList<Plugin>> refreshAvailablePlugins() override;
    QCoro::Task<QList<Plugin>> fetchMoreAvailablePlugins() override;

    // The plug-in as the backend reports it after the change. Installing also selects it while the
    // selection has room; uninstalling unselects it. A failure changes nothing.
    QCoro::Task<Plugin> install(QString pluginID) override;
    QCoro::Task<Plugin> uninstall(QString pluginID) override;

    // The id is stored even while it is not installed; it shows in selectedPlugins once it is.
    void select(const QString &pluginID) override;
    void unselect(const QString &pluginID) override;
    // Forgets the stored selection for the next manager; this one keeps reporting its own.
    void resetSelectedPlugins();

    // At logout: ends the subscriptions and the running requests; afterwards nothing is stored or
    // published any more.
    void shutdown();

private:
    // The published values and the selection, shared weakly with the subscriptions and the running
    // operations, so that one finishing after the manager was dropped touches nothing.
    struct State {
        Platform::Published<QList<Plugin>> selectedPlugins;
        Platform::Published<QList<Plugin>> installedPlugins;
        Platform::Published<QList<Plugin>> availablePlugins;
        Platform::Published<bool> hasMoreInstalledPlugins{true};
        Platform::Published<bool> hasMoreAvailablePlugins{true};
        Platform::Published<bool> hasReachedMaxSelections{false};
        std::shared_ptr<Platform::KeyValueStore> userDefaults;
        QSet<QString> selectedPluginIDs;
        bool hasPluginsModel = false;
        quint64 changes = 0;   // installs and uninstalls so far
        std::stop_source stop; // requested at shutdown

        bool isShutDown() const { return stop.stop_requested(); }
        // Applies change to the selection, stores the result and recomputes selectedPlugins.
        template <typename F>
        void changeSelection(F &&change) {
            change(selectedPluginIDs);
            storeSelection();
            updateSelectedPlugins();
        }
        void storeSelection();
        void updateSelectedPlugins();
        // Puts plugin in place of every entry with its id in the three lists.
        void replacePlugin(const Plugin &plugin);
        // The installed list after plugin's install: the store's installed plug-ins (plugin among
        // them) in the store's order, then the rest of installed.
        QList<Plugin> installedPluginsAfterInstalling(const QList<Plugin> &installed,
                                                      const Plugin &plugin) const;
    };

    // Waits for a page of the installed list; once the whole list is known, forgets the selected ids
    // that are not installed (see the definition for why).
    static QCoro::Task<QList<Plugin>> loadInstalled(QCoro::Task<QList<Plugin>> load,
                                                    std::weak_ptr<State> state,
                                                    std::weak_ptr<PluginFetcher> fetcher);
    // After an install or uninstall: a load of the installed list that began before it would bring
    // back the list without the change, so it is cut short and begun again.
    static void installedListChanged(const std::shared_ptr<State> &state,
                                     const std::weak_ptr<PluginFetcher> &fetcher, Logging::Log log);
    // Loads the installed list again with no caller waiting; a failure is logged.
    static void refreshInstalledInBackground(const std::weak_ptr<State> &state,
                                             const std::shared_ptr<PluginFetcher> &fetcher, Logging::Log log);
    static QCoro::Task<void> logRefreshFailure(QCoro::Task<QList<Plugin>> refresh, Logging::Log log);
    void requireRunning() const;

    std::shared_ptr<API::API> api_;
    Logging::Log log_;
    std::shared_ptr<State> state_;
    std::shared_ptr<PluginFetcher> installedPluginFetcher_;
    std::shared_ptr<PluginFetcher> availablePluginFetcher_;
    Platform::SubscriptionBag bag_;
};

} // namespace Tarvik
