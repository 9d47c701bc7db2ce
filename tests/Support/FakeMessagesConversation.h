#pragma once
// A conversation's coordinator as the messages view model sees it, for tests and benchmarks of the
// message list: published state, messages and suggestions that the caller sets, and every request
// recorded. submit and reroll put the conversation into awaitingResponse at once, as the coordinator
// does before its first suspension; continue leaves the state alone. Main thread.
#include "Platform/Reactive/Published.h"
#include "Tarvik/Conversation.h"
#include "Tarvik/ConversationCoordinatorState.h"
#include "Tarvik/MessageList.h"
#include "Vantrel/UI/MessageList/MessagesConversation.h"

#include <QList>
#include <QStringList>

#include <memory>

namespace TestSupport {

class FakeMessagesConversation : public std::enable_shared_from_this<FakeMessagesConversation> {
public:
    static std::shared_ptr<FakeMessagesConversation> make() {
        return std::shared_ptr<FakeMessagesConversation>(new FakeMessagesConversation);
    }

    Platform::Published<Tarvik::ConversationState> state{Tarvik::ConversationState::ready()};
    Platform::Published<Tarvik::MessageList> messages;
    Platform::Published<QStringList> suggestions;
    Tarvik::Conversation conversation{QStringLiteral("conversation-1"),
                                      Tarvik::ConversationConfig::defaultConfig()};

    QStringList submitted;
    QList<Tarvik::Message> rerolled;
    QList<Tarvik::Message> continued;
    int cancels = 0;
    int titleRequests = 0;

    Vantrel::MessagesConversation driver() {
        auto self = shared_from_this();
        return {
            .observed =
                {
                    .state = [self] { return self->state.get(); },
                    .statePublisher = state.publisher(),
                    .messages = [self] { return self->messages.get(); },
                    .messagesPublisher = messages.publisher(),
                    .conversation = [self] { return self->conversation; },
                    .cancel = [self] { ++self->cancels; },
                },
            .suggestions = [self] { return self->suggestions.get(); },
            .suggestionsPublisher = suggestions.publisher(),
            .submit =
                [self](QString prompt) {
                    self->submitted.append(std::move(prompt));
                    return self->awaitReply();
                },
            .reroll =
                [self](Tarvik::Message message) {
                    self->rerolled.append(std::move(message));
                    return self->awaitReply();
                },
            .continue_ =
                [self](Tarvik::Message message) {
                    self->continued.append(std::move(message));
                    return done();
                },
            .generateTitle =
                [self] {
                    ++self->titleRequests;
                    return done();
                },
        };
    }

private:
    FakeMessagesConversation() = default;

    QCoro::Task<void> awaitReply() {
        state.set(Tarvik::ConversationState::awaitingResponse());
        return done();
    }
    static QCoro::Task<void> done() { co_return; }
};

} // namespace TestSupport
