#include "Vantrel/UI/Main/LoggedInScreens.h"

#include "Vantrel/UI/Configurator/ConversationConfiguratorViewModel.h"
#include "Vantrel/UI/Debug/DebugViewModel.h"
#include "Vantrel/UI/History/HistoryViewModel.h"
#include "Vantrel/UI/Main/ConversationRootViewModel.h"
#include "Vantrel/UI/Main/PageHostViewModel.h"
#include "Vantrel/UI/MessageList/ConversationMessages.h"
#include "Vantrel/UI/Plugins/PluginSelectionViewModel.h"
#include "Vantrel/UI/Plugins/PluginStoreViewModel.h"
#include "Vantrel/UI/Settings/DataControlsViewModel.h"
#include "Vantrel/UI/Settings/SettingsViewModel.h"
#include "Vantrel/UI/Share/ShareMessageViewModel.h"

namespace Vantrel {

namespace {

using CoordinatorPtr = ConversationViewModel::CoordinatorPtr;

// Registers key as a session factory of ViewModel: its dependencies resolved when the factory is
// made, make(dependencies, values...) at each call.
template <typename ViewModel, typename Factory, typename Make>
void registerFactoryOf(Platform::Container &container, Platform::Key<Factory> key, Make make) {
    container.registerFactory(key, Platform::Scope::Session, [make](Platform::Container &c) {
        return std::make_shared<Factory>(
            [dependencies = ViewModel::Dependencies::resolve(c), make](const auto &...values) {
                return make(dependencies, values...);
            });
    });
}

} // namespace

void registerLoggedInScreens(Platform::Container &container) {
    registerFactoryOf<PageHostViewModel>(container, pageHostFactoryKey, [](const auto &d, QObject *parent) {
        return new PageHostViewModel(d, parent);
    });
    registerFactoryOf<ConversationRootViewModel>(
        container, conversationRootFactoryKey,
        [](const auto &d, QObject *parent) { return new ConversationRootViewModel(d, parent); });
    registerFactoryOf<ConversationViewModel>(
        container, conversationViewModelFactoryKey,
        [](const auto &d, QObject *parent) { return new ConversationViewModel(d, parent); });
    registerFactoryOf<ConversationMessages>(
        container, messagesViewModelFactoryKey, [](const auto &d, const CoordinatorPtr &coordinator) {
            return new ConversationMessages(d, MessagesConversation::of(coordinator));
        });
    registerFactoryOf<ShareMessageViewModel>(
        container, shareViewModelFactoryKey,
        [](const auto &d, const CoordinatorPtr &coordinator, const QString &messageId) {
            return new ShareMessageViewModel(d, coordinator->messagesPublisher(), messageId);
        });
    registerFactoryOf<DebugViewModel>(
        container, debugViewModelFactoryKey,
        [](const auto &d, QObject *parent) { return new DebugViewModel(d, parent); });
    registerFactoryOf<PluginSelectionViewModel>(
        container, pluginSelectionFactoryKey,
        [](const auto &d, const CoordinatorPtr &coordinator, QObject *parent) {
            return new PluginSelectionViewModel(d, coordinator, parent);
        });
    registerFactoryOf<PluginStoreViewModel>(
        container, pluginStoreFactoryKey,
        [](const auto &d, QObject *parent) { return new PluginStoreViewModel(d, parent); });
    registerFactoryOf<ConversationConfiguratorViewModel>(
        container, conversationConfiguratorFactoryKey,
        [](const auto &d, const CoordinatorPtr &coordinator, QObject *parent) {
            return new ConversationConfiguratorViewModel(d, coordinator, parent);
        });
    registerFactoryOf<HistoryViewModel>(
        container, historyViewModelFactoryKey,
        [](const auto &d, QObject *parent) { return new HistoryViewModel(d, parent); });
    registerFactoryOf<DataControlsViewModel>(
        container, dataControlsViewModelFactoryKey,
        [](const auto &d, QObject *parent) { return new DataControlsViewModel(d, parent); });
    registerFactoryOf<SettingsViewModel>(
        container, settingsViewModelFactoryKey,
        [](const auto &d, QObject *parent) { return new SettingsViewModel(d, parent); });
}

} // namespace Vantrel
