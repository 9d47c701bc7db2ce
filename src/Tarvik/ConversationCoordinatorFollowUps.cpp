// What follows a reply: two follow-up suggestions when the remote switch and the user allow them,
// and moderation of the user's message and of the reply, whose flagged or blocked verdicts are kept
// in the conversation for the message list to mark.
#include "Tarvik/ConversationCoordinator.h"

#include "API/MessageBodies.h"

namespace Tarvik {

namespace {

constexpr qint64 suggestionsPerRequest = 2;

QCoro::Task<QStringList> requestSuggestionList(std::shared_ptr<API::API> api, QString conversationId,
                                               API::SuggestionsRequest request, std::stop_token stop) {
    const API::SuggestionsResponse response =
        co_await api->generateSuggestions(std::move(conversationId), std::move(request), std::move(stop));
    co_return response.suggestions;
}

} // namespace

QCoro::Task<QStringList> ConversationCoordinator::fetchSuggestions(QString messageId) {
    if (!services_.remoteFeatureFlagManager->boolFor(Flagpole::RemoteFeatureFlagKey::promptSuggestions) ||
        !services_.settings->suggestionsEnabled())
        co_return QStringList();
    const std::optional<QString> remoteId = conversation_.remoteId;
    if (!remoteId)
        co_return QStringList();

    API::SuggestionsRequest request{std::move(messageId), modelState_.share()->slug(), suggestionsPerRequest};
    if (suggestionsTask_)
        suggestionsTask_->cancel();
    const auto api = services_.api;
    const auto task = Platform::SharedTask<QStringList>::start([&](std::stop_token stop) {
        return requestSuggestionList(api, *remoteId, std::move(request), std::move(stop));
    });
    suggestionsTask_ = task;
    QStringList suggestions = co_await task.wait();
    co_return suggestions;
}

void ConversationCoordinator::requestSuggestions(TreeNodePtr node) {
    if (node)
        Platform::spawn(runSuggestions(QPointer<ConversationCoordinator>(this), node->content().id));
}

QCoro::Task<void> ConversationCoordinator::runSuggestions(QPointer<ConversationCoordinator> self,
                                                          QString messageId) {
    const Logging::Log log = self->log_;
    try {
        QStringList suggestions = co_await self->fetchSuggestions(std::move(messageId));
        if (self)
            self->suggestions_.set(std::move(suggestions));
    } catch (const Platform::CancelledError &) {
        // Replaced by a newer request or stopped with the conversation: no failure.
    } catch (...) {
        log.error(QStringLiteral("Failed to generate suggestions"), std::current_exception());
    }
}

void ConversationCoordinator::moderateLatest(bool isNewConversation) {
    if (currentLeafNode_) {
        if (const TreeNodePtr userNode = nearestUserAncestor(currentLeafNode_->content().id))
            moderate(userNode);
    }
    // A conversation that the backend has just created is stored at once.
    if (isNewConversation)
        schedulePersist();
}

void ConversationCoordinator::moderate(TreeNodePtr node) {
    if (node)
        Platform::spawn(runModeration(QPointer<ConversationCoordinator>(this), std::move(node)));
}

QCoro::Task<void> ConversationCoordinator::runModeration(QPointer<ConversationCoordinator> self,
                                                         TreeNodePtr node) {
    const Logging::Log log = self->log_;
    const auto service = self->services_.moderationService;
    API::ModerationResult result;
    try {
        result = co_await service->moderate(self->conversation_, node);
    } catch (...) {
        log.error(QStringLiteral("Moderation failed"), std::current_exception());
        co_return;
    }
    if (!self || (!result.flagged && !result.blocked))
        co_return;
    // Appended to the conversation as it is now, not as it was when the request went out: other
    // verdicts, the remote id, the title or the leaf may have changed meanwhile.
    Conversation changed = self->conversation_;
    auto results = changed.moderationResults.value_or(QList<API::ModerationResult>{});
    results.append(result);
    changed.moderationResults = std::move(results);
    self->setConversation(std::move(changed));
    self->rebuildMessages();
}

} // namespace Tarvik
