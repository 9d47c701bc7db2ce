#pragma once
// What the messages view model uses of one conversation's coordinator: what the per-conversation
// observers read (state, messages, the conversation value, cancel) plus the suggestions and the four
// requests. A coordinator gives one over itself, held strongly, so that a request started by the view
// model runs to its end even when the view model goes first; tests and benchmarks give one over
// their own published values. Main thread.
#include "Vantrel/ConversationObservers/ObservedConversation.h"

#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace Tarvik {
class ConversationCoordinator;
class Message;
} // namespace Tarvik

namespace Vantrel {

struct MessagesConversation {
    ObservedConversation observed;
    std::function<QStringList()> suggestions;
    Platform::Publisher<QStringList> suggestionsPublisher;
    std::function<QCoro::Task<void>(QString prompt)> submit;
    std::function<QCoro::Task<void>(Tarvik::Message message)> reroll;
    std::function<QCoro::Task<void>(Tarvik::Message message)> continue_;
    std::function<QCoro::Task<void>()> generateTitle;

    static MessagesConversation of(const std::shared_ptr<Tarvik::ConversationCoordinator> &coordinator);
};

} // namespace Vantrel
