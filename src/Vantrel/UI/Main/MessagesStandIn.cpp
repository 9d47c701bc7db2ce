/*
 * Mirrors a conversation coordinator into the string lists and streaming flag that QML reads, and
 * hands sends and stops back to it; submit touches no list here, so a sent text shows only once
 * the coordinator publishes its messages.
 */
#include "Vantrel/UI/Main/MessagesStandIn.h"

#include "Platform/Async/Spawn.h"

namespace Vantrel {

namespace {
// Takes the coordinator by value, so the coroutine holds a reference of its own and a send under
// way does not depend on the view model staying alive.
QCoro::Task<void> submitTo(std::shared_ptr<Tarvik::ConversationCoordinator> coordinator, QString text) {
    co_await coordinator->submit(std::move(text));
}
} // namespace

MessagesStandIn::MessagesStandIn(std::shared_ptr<Tarvik::ConversationCoordinator> coordinator,
                                 QObject *parent)
    : QObject(parent)
    , coordinator_(std::move(coordinator)) {
    bag_ += coordinator_->messagesPublisher().subscribe(this, [this](const Tarvik::MessageList &messages) {
        authors_.clear();
        texts_.clear();
        // One pass fills both lists, so an index means the same message in each; the signal waits
        // until both are complete.
        for (const auto &message : messages) {
            authors_.append(message.role == Tarvik::Message::Role::user ? QStringLiteral("You")
                                                                        : QStringLiteral("Vantrel"));
            texts_.append(message.text());
        }
        emit messagesChanged();
    });
    bag_ += coordinator_->statePublisher().subscribe(this, [this](const Tarvik::ConversationState &state) {
        using Kind = Tarvik::ConversationState::Kind;
        // Waiting and receiving count as one, so the step between them emits nothing.
        const bool streaming =
            state.kind() == Kind::awaitingResponse || state.kind() == Kind::receivingResponse;
        if (streaming == isStreaming_)
            return;
        isStreaming_ = streaming;
        emit isStreamingChanged();
    });
}

void MessagesStandIn::submit(const QString &text) {
    if (text.trimmed().isEmpty())
        return;
    Platform::spawn(submitTo(coordinator_, text));
}

void MessagesStandIn::stop() {
    coordinator_->cancel();
}

} // namespace Vantrel
