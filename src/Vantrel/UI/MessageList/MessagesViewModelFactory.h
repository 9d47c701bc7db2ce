#pragma once
// How a screen makes the message list of a conversation (the conversation area, the history's
// preview): a new object each time, which the screen that asked takes as a child. Session scope,
// registered by the app with the logged-in screens.
#include "Platform/Container/Container.h"

#include <QObject>

#include <functional>
#include <memory>

namespace Tarvik {
class ConversationCoordinator;
}

namespace Vantrel {

using MessagesViewModelFactory =
    std::function<QObject *(const std::shared_ptr<Tarvik::ConversationCoordinator> &)>;

inline constexpr Platform::Key<MessagesViewModelFactory> messagesViewModelFactoryKey{
    "messagesViewModelFactory"};

} // namespace Vantrel
