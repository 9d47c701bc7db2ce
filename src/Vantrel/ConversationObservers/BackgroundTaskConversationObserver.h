#pragma once
// Holds background time while a reply streams, so that leaving the app does not cut the reply off.
// When the time runs out the reply is cancelled, and the conversation is refreshed from the service
// at the next return to the front, once. Main thread.
#include "Logging/Log.h"
#include "Platform/Reactive/Subscription.h"
#include "Platform/Session/BackgroundTaskSource.h"
#include "Tarvik/ConversationObserver.h"
#include "Vantrel/ConversationObservers/ConversationObserverServices.h"
#include "Vantrel/ConversationObservers/ObservedConversation.h"

#include <QObject>

#include <optional>

namespace Vantrel {

class BackgroundTaskConversationObserver final : public QObject, public Tarvik::ConversationObserver {
public:
    // By default the log is the category "main".
    BackgroundTaskConversationObserver(
        ObservedConversation conversation, std::shared_ptr<Platform::Session::BackgroundTaskSource> tasks,
        std::function<QCoro::Task<Tarvik::Conversation>(Tarvik::Conversation)> refresh,
        std::optional<Logging::Log> log = std::nullopt);
    ~BackgroundTaskConversationObserver() override;

    void start() override;
    void stop() override;

private:
    void streamingChanged(bool streaming);
    void expired();
    void endTask();
    QCoro::Task<void> refreshConversation();

    ObservedConversation conversation_;
    std::shared_ptr<Platform::Session::BackgroundTaskSource> tasks_;
    std::function<QCoro::Task<Tarvik::Conversation>(Tarvik::Conversation)> refresh_;
    Logging::Log log_;
    Platform::SubscriptionBag bag_;
    QMetaObject::Connection foreground_;
    std::optional<Platform::Session::BackgroundTaskSource::TaskId> task_;
    bool needsConversationRefresh_ = false;
    bool isStarted_ = false;
};

} // namespace Vantrel
