/*
 * Follows one conversation's plug-in types and model state, and builds the two child view models
 * on demand. Each change is stored in its member before the signal goes out, so a slot that reads
 * the property sees the new value. Both children get the same coordinator and have this object as
 * parent.
 */
#include "Vantrel/UI/Configurator/ConversationConfiguratorViewModel.h"

#include "Vantrel/MakeOrNull.h"

namespace Vantrel {

ConversationConfiguratorViewModel::Dependencies
ConversationConfiguratorViewModel::Dependencies::resolve(Platform::Container &container) {
    return {
        .selector = SegmentedModelSelectorViewModel::Dependencies::resolve(container),
        .makePluginSelection = *container.resolve(pluginSelectionFactoryKey),
    };
}

ConversationConfiguratorViewModel::ConversationConfiguratorViewModel(Dependencies dependencies,
                                                                     CoordinatorPtr coordinator,
                                                                     QObject *parent)
    : QObject(parent)
    , dependencies_(std::move(dependencies))
    , coordinator_(std::move(coordinator)) {
    bag_ += coordinator_->pluginTypesPublisher().removeDuplicates().subscribe(
        this, [this](const QList<Tarvik::PluginType> &types) {
            pluginTypes_ = types;
            emit pluginTypesChanged();
        });
    bag_ += coordinator_->modelStatePublisher().subscribe(this, [this](const Tarvik::ModelState &state) {
        // The model state can change without affecting plug-in support, so only a flip is
        // signalled. The flag starts false, so a first state without support emits nothing.
        if (state.supportsPlugins() == supportsPlugins_)
            return;
        supportsPlugins_ = state.supportsPlugins();
        emit supportsPluginsChanged();
    });
}

SegmentedModelSelectorViewModel *ConversationConfiguratorViewModel::segmentedModelSelectorViewModel() {
    if (!selector_)
        selector_ = new SegmentedModelSelectorViewModel(dependencies_.selector, coordinator_, this);
    return selector_;
}

PluginSelectionViewModel *ConversationConfiguratorViewModel::pluginSelectionViewModel() {
    // A null result is not remembered as final: the next read tries the factory again.
    if (!pluginSelection_)
        pluginSelection_ = makeOrNull(dependencies_.makePluginSelection, coordinator_, this);
    return pluginSelection_;
}

} // namespace Vantrel
