#pragma once
// The plug-in selection's model: the installed plug-ins of the plug-in manager, page by page, and the
// user's selection of at most three of them. The selection is the manager's, one for every
// conversation; each of these models hands every value of it to the coordinator of the conversation
// it was made for, the first at once. The store it opens is made on first use. Main thread.
#include "Logging/Log.h"
#include "Platform/Container/Container.h"
#include "Platform/Reactive/Subscription.h"
#include "Tarvik/ConversationCoordinator.h"
#include "Tarvik/PluginService.h"
#include "Vantrel/UI/Plugins/PluginListLoads.h"
#include "Vantrel/UI/Plugins/PluginListModel.h"

#include <QObject>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

// The store is named here only by type, so that the configurator's includers include none of it.
Q_MOC_INCLUDE("Vantrel/UI/Plugins/PluginStoreViewModel.h")

namespace Vantrel {

class PluginStoreViewModel;

class PluginSelectionViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the conversation configurator's view model")
    Q_PROPERTY(Vantrel::PluginListModel *plugins READ plugins CONSTANT)
    Q_PROPERTY(Vantrel::PluginListLoads *loads READ loads CONSTANT)
    Q_PROPERTY(Vantrel::PluginListLoads::Content content READ content NOTIFY changed)
    Q_PROPERTY(bool showsFetchMoreRow READ showsFetchMoreRow NOTIFY changed)
    Q_PROPERTY(bool hasReachedMaxSelections READ hasReachedMaxSelections NOTIFY changed)
    Q_PROPERTY(QStringList selectedPluginIDs READ selectedPluginIDList NOTIFY selectedPluginIDsChanged)
    Q_PROPERTY(Vantrel::PluginStoreViewModel *pluginStoreViewModel READ pluginStoreViewModel CONSTANT)

public:
    using CoordinatorPtr = std::shared_ptr<Tarvik::ConversationCoordinator>;
    // Makes the selection's model for a conversation's coordinator, as a child of parent.
    using Factory = std::function<PluginSelectionViewModel *(CoordinatorPtr, QObject *parent)>;

    struct Dependencies {
        std::shared_ptr<Tarvik::PluginService> plugins;
        Logging::Log log;
        std::function<PluginStoreViewModel *(QObject *parent)> makeStore;

        static Dependencies resolve(Platform::Container &container);
    };

    PluginSelectionViewModel(Dependencies dependencies, CoordinatorPtr coordinator,
                             QObject *parent = nullptr);

    PluginListModel *plugins() { return &plugins_; }
    PluginListLoads *loads() { return &loads_; }
    PluginListLoads::Content content() const;
    bool showsFetchMoreRow() const { return hasMoreItems_ && !loads_.isRefreshing(); }
    bool hasReachedMaxSelections() const { return hasReachedMaxSelections_; }
    const QSet<QString> &selectedPluginIDs() const { return selectedPluginIDs_; }
    QStringList selectedPluginIDList() const;
    PluginStoreViewModel *pluginStoreViewModel();

    Q_INVOKABLE void refresh() { loads_.refresh(); }
    Q_INVOKABLE void fetchMore() { loads_.fetchMore(); }
    // The list's new selection: each id that joined it is selected at the manager unless the
    // selection is full (then the row is told to read its mark again, and nothing is sent); each id
    // that left it is unselected. The marks follow when the manager publishes its selection.
    Q_INVOKABLE void changeSelection(const QStringList &ids);
    // A tap on a row: its id joins the selection or leaves it.
    Q_INVOKABLE void toggle(const QString &pluginID);

signals:
    void changed();
    void selectedPluginIDsChanged();

private:
    void setSelectedPluginIDs(const QSet<QString> &ids);

    Dependencies dependencies_;
    CoordinatorPtr coordinator_;
    PluginListModel plugins_;
    PluginListLoads loads_;
    bool hasMoreItems_ = false;
    bool hasReachedMaxSelections_ = false;
    QSet<QString> selectedPluginIDs_;
    PluginStoreViewModel *store_ = nullptr;
    Platform::SubscriptionBag bag_;
};

inline constexpr Platform::Key<PluginSelectionViewModel::Factory> pluginSelectionFactoryKey{
    "pluginSelectionFactory"};

} // namespace Vantrel
