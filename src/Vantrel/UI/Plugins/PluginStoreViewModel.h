#pragma once
// The plug-in store's model: the store list of the plug-in manager, page by page, its refresh, and
// installing and uninstalling with the ids under way. A plug-in that needs a login or a key of the
// user is not installed here: the store asks the user to finish in the service's web interface,
// which opens at the configured address only (never one a plug-in names). Main thread.
#include "Logging/Log.h"
#include "Platform/Container/Container.h"
#include "Platform/Reactive/Subscription.h"
#include "Tarvik/PluginService.h"
#include "Vantrel/UI/Plugins/PluginListLoads.h"
#include "Vantrel/UI/Plugins/PluginListModel.h"

#include <QObject>
#include <QSet>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace TVKMarkdown {
class LinkPolicy;
}

namespace Vantrel {

class PluginStoreViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the plug-in selection's view model")
    Q_PROPERTY(Vantrel::PluginListModel *plugins READ plugins CONSTANT)
    Q_PROPERTY(Vantrel::PluginListLoads *loads READ loads CONSTANT)
    Q_PROPERTY(Vantrel::PluginListLoads::Content content READ content NOTIFY changed)
    Q_PROPERTY(bool showsFetchMoreRow READ showsFetchMoreRow NOTIFY changed)
    Q_PROPERTY(bool hasNoPlugins READ hasNoPlugins NOTIFY changed)
    Q_PROPERTY(bool showsAuthRequiredAlert READ showsAuthRequiredAlert NOTIFY changed)

public:
    // Makes the store's model as a child of parent.
    using Factory = std::function<PluginStoreViewModel *(QObject *parent)>;

    struct Dependencies {
        std::shared_ptr<Tarvik::PluginService> plugins;
        Logging::Log log;
        // The service's web interface, for plug-ins that need a login or a key.
        QUrl webInterface;
        // Where the links it opens go.
        std::shared_ptr<TVKMarkdown::LinkPolicy> linkPolicy;

        static Dependencies resolve(Platform::Container &container);
    };

    explicit PluginStoreViewModel(Dependencies dependencies, QObject *parent = nullptr);

    PluginListModel *plugins() { return &plugins_; }
    PluginListLoads *loads() { return &loads_; }
    PluginListLoads::Content content() const;
    bool hasMoreItems() const { return hasMoreItems_; }
    bool showsFetchMoreRow() const { return hasMoreItems_ && !loads_.isRefreshing(); }
    // Whether the latest refresh that succeeded found no plug-ins.
    bool hasNoPlugins() const { return hasNoPlugins_; }
    const QSet<QString> &updatingPluginIDs() const { return updatingPluginIDs_; }
    bool showsAuthRequiredAlert() const { return showsAuthRequiredAlert_; }

    Q_INVOKABLE void refresh() { loads_.refresh(); }
    Q_INVOKABLE void fetchMore() { loads_.fetchMore(); }
    Q_INVOKABLE void install(const QString &pluginID);
    Q_INVOKABLE void uninstall(const QString &pluginID);
    // A cell's install button: a plug-in that needs the user's login or key (or an unknown kind of
    // authentication) gets the alert instead, and nothing is asked of the backend.
    Q_INVOKABLE void requestInstall(const QString &pluginID);
    // The alert's buttons: "Open in Browser" opens the web interface; both close the alert.
    Q_INVOKABLE void openWebInterface();
    Q_INVOKABLE void closeAuthRequiredAlert();

signals:
    void changed();

private:
    enum class Change { install, uninstall };
    void startUpdate(const QString &pluginID, Change change);
    QCoro::Task<> update(QString pluginID, Change change);
    void setUpdating(const QString &pluginID, bool updating);

    Dependencies dependencies_;
    PluginListModel plugins_;
    PluginListLoads loads_;
    bool hasMoreItems_ = false;
    bool hasNoPlugins_ = false;
    bool showsAuthRequiredAlert_ = false;
    QSet<QString> updatingPluginIDs_;
    Platform::SubscriptionBag bag_;
};

inline constexpr Platform::Key<PluginStoreViewModel::Factory> pluginStoreFactoryKey{"pluginStoreFactory"};

} // namespace Vantrel
