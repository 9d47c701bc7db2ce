/*
 * Holds the coordinator on screen and mirrors its new-thread flag, moving one message subscription
 * along whenever another coordinator is assigned.
 */
#include "Vantrel/ConversationContext.h"

namespace Vantrel {

ConversationContext::ConversationContext(std::shared_ptr<Tarvik::ConversationCoordinatorProvider> provider) {
    const Tarvik::Conversation conversation(Tarvik::makeDeviceId(),
                                            Tarvik::ConversationConfig::defaultConfig());
    current_.set(provider->coordinator(conversation));
    bindCurrentCoordinator();
}

void ConversationContext::setCurrentCoordinator(CoordinatorPtr coordinator) {
    // Compared before the assignment below, after which the two would be equal.
    const bool another = coordinator != current_.get();
    if (another) {
        // Set before the coordinator is published, so a reader of the new coordinator never sees
        // the previous conversation's flag.
        isNewThread_.set(coordinator->isNewThread());
    }
    current_.set(coordinator);
    if (another)
        bindCurrentCoordinator();
}

void ConversationContext::bindCurrentCoordinator() {
    // The previous coordinator's messages must no longer write the flag.
    coordinatorMessages_.cancel();
    // Held weakly, so the callback does not keep the coordinator alive.
    const std::weak_ptr<Tarvik::ConversationCoordinator> weakCoordinator = current_.get();
    coordinatorMessages_ = current_.get()->messagesPublisher().subscribe(
        std::weak_ptr<void>(alive_), [this, weakCoordinator](const Tarvik::MessageList &) {
            if (const auto coordinator = weakCoordinator.lock())
                isNewThread_.set(coordinator->isNewThread());
        });
}

} // namespace Vantrel
