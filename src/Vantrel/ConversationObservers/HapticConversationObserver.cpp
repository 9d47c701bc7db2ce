/*
 * Turns two published streams into haptics. States are judged against the previous one kept in
 * state_, so an outcome is felt only when it follows receivingResponse. Message changes queue a
 * typing step, which compares the newest message with the one remembered from the step before.
 */
#include "Vantrel/ConversationObservers/HapticConversationObserver.h"

#include "Vantrel/ConversationObservers/TypingHaptics.h"

namespace Vantrel {

using Kind = Tarvik::ConversationState::Kind;

HapticConversationObserver::HapticConversationObserver(
    ObservedConversation conversation, std::shared_ptr<Platform::Haptics::HapticEngineType> hapticEngine,
    std::function<bool()> typingHapticsEnabled)
    : conversation_(std::move(conversation))
    , hapticEngine_(std::move(hapticEngine))
    , typingHapticsEnabled_(std::move(typingHapticsEnabled)) {
    hapticEngine_->prepareNotification();
}

void HapticConversationObserver::start() {
    // Drops earlier subscriptions, so a second start() does not handle each change twice.
    stop();
    if (typingHapticsEnabled_())
        bag_ += conversation_.messagesPublisher.subscribe(this, [this](const auto &) { handleTextChange(); });
    bag_ += conversation_.statePublisher.subscribe(this, [this](const Tarvik::ConversationState &state) {
        // state_ still holds the previous state here and must be updated after the check:
        // awaitingResponse to erroredOut plays nothing, receivingResponse to erroredOut plays the
        // error.
        if (state_.kind() == Kind::receivingResponse)
            handleStateChange(state);
        state_ = state;
    });
}

void HapticConversationObserver::stop() {
    bag_.clear();
}

void HapticConversationObserver::handleStateChange(const Tarvik::ConversationState &state) {
    if (!hapticEngine_->canPlayHaptics())
        return;
    switch (state.kind()) {
    case Kind::ready:
        hapticEngine_->notificationOccurred(Platform::Haptics::NotificationType::success);
        hapticEngine_->prepareNotification();
        break;
    case Kind::erroredOut:
        hapticEngine_->notificationOccurred(Platform::Haptics::NotificationType::error);
        hapticEngine_->prepareNotification();
        break;
    case Kind::awaitingResponse:
    case Kind::receivingResponse:
        break;
    }
}

void HapticConversationObserver::handleTextChange() {
    if (!hapticEngine_->canPlayHaptics())
        return;
    // After the delivery that announced the change, on the list current then.
    QMetaObject::invokeMethod(
        this, [this] { typingStep(); }, Qt::QueuedConnection);
}

void HapticConversationObserver::typingStep() {
    const auto messages = conversation_.messages();
    std::optional<Tarvik::Message> latest;
    if (!messages.isEmpty())
        latest = messages.last();
    // With nothing remembered, the message is only recorded and no tap plays. An empty list clears
    // the memory, so the message after it is again only recorded.
    if (latest && lastHapticMessage_) {
        if (latest->id == lastHapticMessage_->id) {
            // The shown text is the message's text until the message list shows it otherwise.
            const QString before = lastHapticMessage_->text();
            const QString after = latest->text();
            // With 5 new characters in a reply now 1100 long, the growth and length factors are
            // both smoothstep(0.5) = 0.5, so the tap is 0.25. Text that only shrank gives no value
            // and no tap.
            if (const auto tap = TypingHaptics::intensity(before, after, after))
                hapticEngine_->playTypingTransient(float(*tap));
        } else {
            hapticEngine_->playTypingTransient(0.5f);
        }
    }
    lastHapticMessage_ = std::move(latest);
}

} // namespace Vantrel
