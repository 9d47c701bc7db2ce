#include "Vantrel/UI/Main/LoggedInScreens.h"

#include "Vantrel/UI/Configurator/ConversationConfiguratorViewModel.h"
#include "Vantrel/UI/Debug/DebugViewModel.h"
#include "Vantrel/UI/Debug/FeatureFlagViewModel.h"
#include "Vantrel/UI/Debug/IconPickerViewModel.h"
#include "Vantrel/UI/History/HistoryViewModel.h"
#include "Vantrel/UI/Main/ConversationRootViewModel.h"
#include "Vantrel/UI/Main/PageHostViewModel.h"
#include "Vantrel/UI/MessageList/ConversationMessages.h"
#include "Vantrel/UI/Plugins/PluginSelectionViewModel.h"
#include "Vantrel/UI/Plugins/PluginStoreViewModel.h"
#include "Vantrel/UI/Settings/DataControlsViewModel.h"
#include "Vantrel/UI/Settings/SettingsViewModel.h"
#include "Vantrel/UI/Share/ShareMessageViewModel.h"

#include <optional>
#include <string>

namespace Vantrel {

namespace {

using CoordinatorPtr = ConversationViewModel::CoordinatorPtr;

// Registers key as a session factory of ViewModel: make(dependencies, values...) at each call, with
// the dependencies resolved at the first call, when the screen first opens, and kept for the later
// ones (copies of the factory share them). Nothing is resolved when the parent that holds the
// factory is made, so a screen's services are made with the screen, and a missing one fails at its
// first make with the container's error, naming the screen. The factory reaches the container
// through a handle on its own login's session: a first make after that login ended fails the same
// way instead of resolving the next login's services.
// How most screens are made: from their dependencies and the values the factory is called with.
template <typename ViewModel>
struct MakeFromValues {
    ViewModel *operator()(const typename ViewModel::Dependencies &d, const auto &...values) const {
        return new ViewModel(d, values...);
    }
};

template <typename ViewModel, typename Factory, typename Make = MakeFromValues<ViewModel>>
void registerFactoryOf(Platform::Container &container, Platform::Key<Factory> key, Make make = {}) {
    using Dependencies = typename ViewModel::Dependencies;
    container.registerFactory(key, Platform::Scope::Session, [key, make](Platform::Container &c) {
        return std::make_shared<Factory>(
            [key, make, session = c.weak(Platform::Scope::Session),
             resolved = std::make_shared<std::optional<Dependencies>>()](const auto &...values) {
                if (!*resolved) {
                    try {
                        resolved->emplace(Dependencies::resolve(session.container()));
                    } catch (const Platform::ContainerError &error) {
                        throw Platform::ContainerError(std::string("cannot make ") + key.name + ": " +
                                                       error.what());
                    }
                }
                return make(**resolved, values...);
            });
    });
}

} // namespace

void registerLoggedInScreens(Platform::Container &container) {
    registerFactoryOf<PageHostViewModel>(container, pageHostFactoryKey);
    registerFactoryOf<ConversationRootViewModel>(container, conversationRootFactoryKey);
    registerFactoryOf<ConversationViewModel>(container, conversationViewModelFactoryKey);
    registerFactoryOf<ConversationMessages>(
        container, messagesViewModelFactoryKey, [](const auto &d, const CoordinatorPtr &coordinator) {
            return new ConversationMessages(d, MessagesConversation::of(coordinator));
        });
    registerFactoryOf<ShareMessageViewModel>(
        container, shareViewModelFactoryKey,
        [](const auto &d, const CoordinatorPtr &coordinator, const QString &messageId) {
            return new ShareMessageViewModel(d, coordinator->messagesPublisher(), messageId);
        });
    registerFactoryOf<DebugViewModel>(container, debugViewModelFactoryKey);
    registerFactoryOf<FeatureFlagViewModel>(container, featureFlagViewModelFactoryKey);
    registerFactoryOf<IconPickerViewModel>(container, iconPickerViewModelFactoryKey);
    registerFactoryOf<PluginSelectionViewModel>(container, pluginSelectionFactoryKey);
    registerFactoryOf<PluginStoreViewModel>(container, pluginStoreFactoryKey);
    registerFactoryOf<ConversationConfiguratorViewModel>(container, conversationConfiguratorFactoryKey);
    registerFactoryOf<HistoryViewModel>(container, historyViewModelFactoryKey);
    registerFactoryOf<DataControlsViewModel>(container, dataControlsViewModelFactoryKey);
    registerFactoryOf<SettingsViewModel>(container, settingsViewModelFactoryKey);
}

} // namespace Vantrel
