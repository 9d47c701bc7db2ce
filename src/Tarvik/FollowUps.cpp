/*
 * Runs the requests that follow a reply, all on behalf of one coordinator whose state they read
 * and change. Each public entry starts a static coroutine that holds the coordinator only through
 * a QPointer, because it may be destroyed while a request is under way. Handles to the running
 * work stay in this object, so cancel() can reach them. Results go back through the coordinator:
 * suggestions into its published value, verdicts into its conversation followed by a commit.
 */
#include "Tarvik/FollowUps.h"

#include "API/API.h"
#include "API/MessageBodies.h"
#include "Settings/SettingsManager.h"
#include "Tarvik/ConversationCoordinator.h"
#include "Tarvik/ModerationService.h"

namespace Tarvik {

namespace {

constexpr qint64 suggestionsPerRequest = 2;

// Takes its arguments by value, so the coroutine frame owns them for the whole request, whatever
// happens to the caller's locals.
QCoro::Task<QStringList> requestSuggestionList(std::shared_ptr<API::API> api, QString conversationId,
                                               API::SuggestionsRequest request, std::stop_token stop) {
    const API::SuggestionsResponse response =
        co_await api->generateSuggestions(std::move(conversationId), std::move(request), std::move(stop));
    co_return response.suggestions;
}

} // namespace

QCoro::Task<QStringList> FollowUps::fetchSuggestions(QString messageId) {
    const ConversationCoordinator &coordinator = coordinator_;
    if (!coordinator.services_.remoteFeatureFlagManager->boolFor(
            Flagpole::RemoteFeatureFlagKey::promptSuggestions) ||
        !coordinator.services_.settings->suggestionsEnabled())
        co_return QStringList();
    const std::optional<QString> remoteId = coordinator.conversation_.remoteId;
    if (!remoteId)
        co_return QStringList();

    API::SuggestionsRequest request{std::move(messageId), coordinator.modelState_.share()->slug(),
                                    suggestionsPerRequest};
    // Reached only past the checks above, so a call that they turn away leaves a running request
    // alone.
    cancelSuggestions();
    const auto api = coordinator.services_.api;
    const auto task = Platform::SharedTask<QStringList>::start([&](std::stop_token stop) {
        return requestSuggestionList(api, *remoteId, std::move(request), std::move(stop));
    });
    suggestionsTask_ = task;
    // Waits on a local copy of the task, since cancelSuggestions() may reset the member meanwhile.
    // Nothing of this object is used after the wait, when it may be gone.
    QStringList suggestions = co_await task.wait();
    co_return suggestions;
}

// Hands over the message's id, not the node. A null node or a deleted conversation starts nothing.
void FollowUps::requestSuggestions(const TreeNodePtr &node) {
    if (node && !coordinator_.isDeleted())
        Platform::spawn(
            publishSuggestions(QPointer<ConversationCoordinator>(&coordinator_), node->content().id));
}

QCoro::Task<void> FollowUps::publishSuggestions(QPointer<ConversationCoordinator> self, QString messageId) {
    // Copied before the first suspension: the handler below may run when self is already null.
    const Logging::Log log = self->log();
    try {
        QStringList suggestions = co_await self->followUps_.fetchSuggestions(std::move(messageId));
        if (self)
            self->suggestions_.set(std::move(suggestions));
    } catch (const Platform::CancelledError &) {
        // Replaced by a newer request or stopped with the conversation: no failure.
    } catch (...) {
        log.error(QStringLiteral("Failed to generate suggestions"), std::current_exception());
    }
}

// Without a leaf or a user message above it no moderation starts, but a new conversation is still
// stored.
void FollowUps::moderateLatest(bool isNewConversation) {
    if (const TreeNodePtr &leaf = coordinator_.currentLeafNode_) {
        if (TreeNodePtr userNode = coordinator_.nearestUserAncestor(leaf->content().id))
            moderate(std::move(userNode));
    }
    // A conversation that the backend has just created is stored at once.
    if (isNewConversation)
        coordinator_.schedulePersist();
}

void FollowUps::moderate(TreeNodePtr node) {
    if (!node || coordinator_.isDeleted())
        return;
    // Drops the handles of ended tasks first, so the list does not grow with every message
    // moderated.
    std::erase_if(moderations_, [](const Platform::TaskHandle &task) { return !task.isRunning(); });
    moderations_.push_back(Platform::TaskHandle::start([&](std::stop_token stop) {
        return recordVerdict(QPointer<ConversationCoordinator>(&coordinator_), std::move(node),
                             std::move(stop));
    }));
}

QCoro::Task<void> FollowUps::recordVerdict(QPointer<ConversationCoordinator> self, TreeNodePtr node,
                                           std::stop_token stop) {
    const Logging::Log log = self->log();
    // An own reference keeps the service alive across the wait, even if the coordinator goes away.
    const auto service = self->services_.moderationService;
    API::ModerationResult result;
    try {
        result = co_await service->moderate(self->conversation_, node, stop);
    } catch (const Platform::CancelledError &) {
        co_return;
    } catch (...) {
        log.error(QStringLiteral("Moderation failed"), std::current_exception());
        co_return;
    }
    // A result can still arrive after the coordinator is gone or a stop was requested, so both are
    // checked before anything is written. A verdict that is neither flagged nor blocked leaves no
    // entry.
    if (!self || stop.stop_requested() || (!result.flagged && !result.blocked))
        co_return;
    // Appended to the conversation as it is now, not as it was when the request went out: other
    // verdicts, the remote id, the title or the leaf may have changed meanwhile.
    ConversationCoordinator &coordinator = *self;
    auto results = coordinator.conversation_.moderationResults.value_or(QList<API::ModerationResult>{});
    results.append(result);
    coordinator.conversation_.moderationResults = std::move(results);
    coordinator.commit({.conversation = true, .messages = true});
}

// Resetting the member leaves a waiting fetchSuggestions() its own copy of the task, through which
// it learns of the cancellation.
void FollowUps::cancelSuggestions() {
    if (suggestionsTask_) {
        suggestionsTask_->cancel();
        suggestionsTask_.reset();
    }
}

void FollowUps::cancel() {
    cancelSuggestions();
    moderations_.clear(); // each handle stops its task
}

} // namespace Tarvik
