#pragma once
// The panel above a new conversation: the model selector and the plug-in selection, both made for
// this conversation's coordinator when the panel first reads them, and the conversation's plug-in
// types, followed so the panel is drawn again when they change. The Plugins button shows while the
// selected model takes plug-ins. Main thread.
#include "Tarvik/ConversationCoordinator.h"
#include "Vantrel/UI/Configurator/SegmentedModelSelectorViewModel.h"
#include "Vantrel/UI/Plugins/PluginSelectionViewModel.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace Vantrel {

class ConversationConfiguratorViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the main screen's view model")
    Q_PROPERTY(Vantrel::SegmentedModelSelectorViewModel *segmentedModelSelectorViewModel READ
                   segmentedModelSelectorViewModel CONSTANT)
    Q_PROPERTY(
        Vantrel::PluginSelectionViewModel *pluginSelectionViewModel READ pluginSelectionViewModel CONSTANT)
    Q_PROPERTY(bool supportsPlugins READ supportsPlugins NOTIFY supportsPluginsChanged)

public:
    using CoordinatorPtr = std::shared_ptr<Tarvik::ConversationCoordinator>;
    // Makes the configurator of a conversation's coordinator, as a child of parent.
    using Factory = std::function<ConversationConfiguratorViewModel *(CoordinatorPtr, QObject *parent)>;

    struct Dependencies {
        SegmentedModelSelectorViewModel::Dependencies selector;
        PluginSelectionViewModel::Factory makePluginSelection;

        static Dependencies resolve(Platform::Container &container);
    };

    ConversationConfiguratorViewModel(Dependencies dependencies, CoordinatorPtr coordinator,
                                      QObject *parent = nullptr);

    const CoordinatorPtr &conversationCoordinator() const { return coordinator_; }
    const QList<Tarvik::PluginType> &pluginTypes() const { return pluginTypes_; }
    bool supportsPlugins() const { return supportsPlugins_; }
    SegmentedModelSelectorViewModel *segmentedModelSelectorViewModel();
    PluginSelectionViewModel *pluginSelectionViewModel();

signals:
    void pluginTypesChanged();
    void supportsPluginsChanged();

private:
    Dependencies dependencies_;
    CoordinatorPtr coordinator_;
    QList<Tarvik::PluginType> pluginTypes_;
    bool supportsPlugins_ = false;
    SegmentedModelSelectorViewModel *selector_ = nullptr;
    PluginSelectionViewModel *pluginSelection_ = nullptr;
    Platform::SubscriptionBag bag_;
};

inline constexpr Platform::Key<ConversationConfiguratorViewModel::Factory> conversationConfiguratorFactoryKey{
    "conversationConfiguratorFactory"};

} // namespace Vantrel
