#pragma once
// What the per-conversation observers use of a coordinator: its state and messages (current value
// and main-thread publisher), its conversation value and its cancel(). A coordinator gives one over
// itself, held strongly; tests give one over their own published values. Main thread.
#include "Platform/Reactive/Publisher.h"
#include "Tarvik/ConversationCoordinatorState.h"
#include "Tarvik/MessageList.h"

#include <functional>
#include <memory>

namespace Tarvik {
class ConversationCoordinator;
}

namespace Vantrel {

struct ObservedConversation {
    std::function<Tarvik::ConversationState()> state;
    Platform::Publisher<Tarvik::ConversationState> statePublisher;
    std::function<Tarvik::MessageList()> messages;
    Platform::Publisher<Tarvik::MessageList> messagesPublisher;
    std::function<Tarvik::Conversation()> conversation;
    std::function<void()> cancel;

    static ObservedConversation of(const std::shared_ptr<Tarvik::ConversationCoordinator> &coordinator);
};

} // namespace Vantrel
