/*
 * Ties one screen hold to the streaming state: the state subscription takes and drops it, and
 * stop() ends both.
 */
#include "Vantrel/ConversationObservers/IdleStateConversationObserver.h"

namespace Vantrel {

IdleStateConversationObserver::IdleStateConversationObserver(
    ObservedConversation conversation, std::shared_ptr<Platform::Session::ScreenSleepInhibitor> inhibitor)
    : conversation_(std::move(conversation))
    , inhibitor_(std::move(inhibitor)) {}

void IdleStateConversationObserver::start() {
    observation_ =
        conversation_.statePublisher.subscribe(this, [this](const Tarvik::ConversationState &state) {
            if (!state.isStreaming())
                hold_.reset();
            else if (!hold_)
                hold_ = inhibitor_->hold();
        });
}

void IdleStateConversationObserver::stop() {
    // Cancelled first, so no later state can take a new hold after the reset.
    observation_.cancel();
    hold_.reset();
}

} // namespace Vantrel
