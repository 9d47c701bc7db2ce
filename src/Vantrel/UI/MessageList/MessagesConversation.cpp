/*
 * Fills the view model's set of functions and publishers from one coordinator; each lambda holds
 * the shared pointer by value and moves its argument, if it has one, into the matching call.
 */
#include "Vantrel/UI/MessageList/MessagesConversation.h"

#include "Tarvik/ConversationCoordinator.h"

namespace Vantrel {

MessagesConversation
MessagesConversation::of(const std::shared_ptr<Tarvik::ConversationCoordinator> &coordinator) {
    // The publisher is taken once, here, while suggestions asks the coordinator anew.
    return {
        .observed = ObservedConversation::of(coordinator),
        .suggestions = [coordinator] { return coordinator->suggestions(); },
        .suggestionsPublisher = coordinator->suggestionsPublisher(),
        .submit = [coordinator](QString prompt) { return coordinator->submit(std::move(prompt)); },
        .reroll = [coordinator](Tarvik::Message message) { return coordinator->reroll(std::move(message)); },
        .continue_ =
            [coordinator](Tarvik::Message message) { return coordinator->continue_(std::move(message)); },
        .generateTitle = [coordinator] { return coordinator->generateTitle(); },
    };
}

} // namespace Vantrel
