#pragma once
// Keeps the screen awake while this conversation's reply streams: it holds a hold of the shared
// inhibitor from the first streaming state until the reply ends, and lets go at stop() too, so no
// coordinator can keep the screen awake for good or wake it for another. Main thread.
#include "Platform/Reactive/Subscription.h"
#include "Platform/Session/ScreenSleepInhibitor.h"
#include "Tarvik/ConversationObserver.h"
#include "Vantrel/ConversationObservers/ObservedConversation.h"

#include <QObject>

namespace Vantrel {

class IdleStateConversationObserver final : public QObject, public Tarvik::ConversationObserver {
public:
    IdleStateConversationObserver(ObservedConversation conversation,
                                  std::shared_ptr<Platform::Session::ScreenSleepInhibitor> inhibitor);

    void start() override;
    void stop() override;

private:
    ObservedConversation conversation_;
    std::shared_ptr<Platform::Session::ScreenSleepInhibitor> inhibitor_;
    Platform::Subscription observation_;
    Platform::Session::ScreenSleepInhibitor::Hold hold_;
};

} // namespace Vantrel
