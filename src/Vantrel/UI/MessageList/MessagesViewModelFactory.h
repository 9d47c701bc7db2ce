#pragma once
// How a screen makes the message list of a conversation (the conversation area, the history's
// preview): a new object each time, which the screen that asked takes as a child. Session scope,
// registered by the app with the logged-in screens. The list's type is only named here, so that the
// screens that ask for one include none of its parts.
#include "Platform/Container/Container.h"

#include <QObject>

#include <functional>
#include <memory>

namespace Tarvik {
class ConversationCoordinator;
}

namespace Vantrel {

class ConversationMessages;

using MessagesViewModelFactory =
    std::function<ConversationMessages *(const std::shared_ptr<Tarvik::ConversationCoordinator> &)>;

inline constexpr Platform::Key<MessagesViewModelFactory> messagesViewModelFactoryKey{
    "messagesViewModelFactory"};

} // namespace Vantrel
