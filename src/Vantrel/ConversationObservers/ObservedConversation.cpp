/*
 * Wraps a coordinator in callables that capture its shared pointer and ask it afresh at each call,
 * while the two publishers are fetched once, here.
 */
#include "Vantrel/ConversationObservers/ObservedConversation.h"

#include "Tarvik/ConversationCoordinator.h"

namespace Vantrel {

ObservedConversation
ObservedConversation::of(const std::shared_ptr<Tarvik::ConversationCoordinator> &coordinator) {
    return {
        [coordinator] { return coordinator->state(); },        coordinator->statePublisher(),
        [coordinator] { return coordinator->messages(); },     coordinator->messagesPublisher(),
        [coordinator] { return coordinator->conversation(); }, [coordinator] { coordinator->cancel(); },
    };
}

} // namespace Vantrel
