#pragma once
// How the logged-in screens' view models are made: the page host of each login, the main screen's
// view model under it, the sheets it presents (SheetFactories) and the settings' debug screen, the
// sheets of its conversation area (the message list of each conversation, the share screen of each
// message) and the configurator of a new conversation with its plug-in selection. Each is made by
// the view model above it through one factory from the container. The factories live in the session
// scope and resolve what they make when they are made, once per login, so no view model keeps the
// container; a test overrides a factory to stand in for a sheet.
#include "Platform/Container/Container.h"
#include "Vantrel/UI/Configurator/ConversationConfiguratorViewModel.h"
#include "Vantrel/UI/Main/ConversationViewModel.h"
#include "Vantrel/UI/Main/PageHostViewModel.h"
#include "Vantrel/UI/Plugins/PluginSelectionViewModel.h"

namespace Vantrel {

inline constexpr Platform::Key<PageHostViewModel::Factory> pageHostFactoryKey{"pageHostFactory"};
inline constexpr Platform::Key<ConversationRootViewModel::Factory> conversationRootFactoryKey{
    "conversationRootFactory"};
inline constexpr Platform::Key<ConversationViewModel::MessagesViewModelFactory> messagesViewModelFactoryKey{
    "messagesViewModelFactory"};
inline constexpr Platform::Key<ConversationViewModel::ShareViewModelFactory> shareViewModelFactoryKey{
    "shareViewModelFactory"};
// The configurator of a new conversation, and the plug-in selection it opens.
inline constexpr Platform::Key<ConversationConfiguratorViewModel::Factory> conversationConfiguratorFactoryKey{
    "conversationConfiguratorFactory"};
inline constexpr Platform::Key<PluginSelectionViewModel::Factory> pluginSelectionFactoryKey{
    "pluginSelectionFactory"};

void registerLoggedInScreens(Platform::Container &container);

} // namespace Vantrel
