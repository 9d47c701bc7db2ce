#pragma once
// Haptics of one conversation: a success or error notification when a reply that had started to
// arrive ends or fails, and (behind the local switch typingHapticsLevel1) typing taps as the reply's
// text grows. Nothing plays while the haptic engine's gate is closed. Main thread.
#include "Platform/Haptics/HapticEngineType.h"
#include "Platform/Reactive/Subscription.h"
#include "Tarvik/ConversationObserver.h"
#include "Tarvik/Message.h"
#include "Vantrel/ConversationObservers/ObservedConversation.h"

#include <QObject>

#include <optional>

namespace Vantrel {

class HapticConversationObserver final : public QObject, public Tarvik::ConversationObserver {
public:
    // Prepares the engine's notification generator.
    HapticConversationObserver(ObservedConversation conversation,
                               std::shared_ptr<Platform::Haptics::HapticEngineType> hapticEngine,
                               std::function<bool()> typingHapticsEnabled);

    void start() override;
    void stop() override;

private:
    void handleStateChange(const Tarvik::ConversationState &state);
    void handleTextChange();
    void typingStep();

    ObservedConversation conversation_;
    std::shared_ptr<Platform::Haptics::HapticEngineType> hapticEngine_;
    std::function<bool()> typingHapticsEnabled_;
    Tarvik::ConversationState state_ = Tarvik::ConversationState::ready();
    Platform::SubscriptionBag bag_;
    std::optional<Tarvik::Message> lastHapticMessage_;
};

} // namespace Vantrel
