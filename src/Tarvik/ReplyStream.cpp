#include "Tarvik/ReplyStream.h"

#include "API/API.h"
#include "Tarvik/ConversationCoordinator.h"
#include "Tarvik/StreamFailure.h"

namespace Tarvik {

namespace {

bool isAccepted(const API::ConversationMessage &message) {
    const auto role = message.author.role;
    return role != API::ConversationMessageAuthorRole::system &&
           role != API::ConversationMessageAuthorRole::user;
}

} // namespace

void ReplyStream::start(API::ConversationStreamRequest request) {
    coordinator_.track(Analytics::ThreadEvent::generateCompletion);
    coordinator_.followUps_.cancelSuggestions();
    slot_.start([&](std::stop_token stop, Generation generation) {
        return run(QPointer<ConversationCoordinator>(&coordinator_), std::move(request), std::move(stop),
                   generation);
    });
}

QCoro::Task<void> ReplyStream::run(QPointer<ConversationCoordinator> self,
                                   API::ConversationStreamRequest request, std::stop_token stop,
                                   Generation generation) {
    const std::shared_ptr<API::API> api = self->services_.api;
    std::exception_ptr failure;
    std::optional<Platform::AsyncStream<API::ConversationStreamResponse>> responses;
    try {
        responses.emplace(co_await api->streamingConversation(std::move(request), stop));
    } catch (...) {
        failure = std::current_exception();
    }

    TreeNodePtr responseNode;
    while (!failure && self) {
        std::optional<API::ConversationStreamResponse> response;
        try {
            response = co_await responses->next(stop);
        } catch (...) {
            // Stopped while reading (whichever of the reader and the transfer noticed first): the
            // reply ends as far as it came.
            if (!stop.stop_requested())
                failure = std::current_exception();
            break;
        }
        // Responses already buffered when the stream was stopped or replaced are not applied: the
        // leaf they would grow under may by now belong to a newer request.
        if (!self || !response || stop.stop_requested())
            break;
        if (!response->message) {
            self->log().error(QStringLiteral("Completion missing a message, error: ") +
                              response->error.value_or(QStringLiteral("nil")));
            failure = std::make_exception_ptr(ConversationCoordinatorError(
                ConversationCoordinatorError::Kind::streamingError, response->error));
            break;
        }
        if (isAccepted(*response->message))
            self->stream_.apply(*response, responseNode);
    }

    // A reply replaced by a newer one leaves the state, the slot and the follow-up work to it.
    if (!self || !self->stream_.slot_.isCurrent(generation))
        co_return;
    self->stream_.end(failure);
    self->stream_.slot_.finish(generation);
    self->applyDeferredUpdate();
}

void ReplyStream::apply(const API::ConversationStreamResponse &response, TreeNodePtr &responseNode) {
    ConversationCoordinator &coordinator = coordinator_;
    const ConversationState previousState = coordinator.state();
    API::ConversationMessage message = *response.message;
    if (!message.createTime)
        message.createTime = Instant::now().unixSeconds();

    if (responseNode && responseNode->content().id == message.id) {
        coordinator.replaceContent(responseNode, std::move(message));
    } else {
        responseNode = TreeNode::make(makeDeviceId(), Instant::now(), std::move(message));
        coordinator.addUnderLeaf(responseNode);
        coordinator.log().debug(QStringLiteral("Added a response node"));
    }
    const bool hadRemoteId = coordinator.conversation_.remoteId.has_value();
    coordinator.conversation_.remoteId = response.conversationId;
    coordinator.commit(
        {.state = ConversationState::receivingResponse(), .conversation = true, .messages = true});
    if (previousState.kind() == ConversationState::Kind::awaitingResponse)
        coordinator.followUps_.moderateLatest(!hadRemoteId);
}

void ReplyStream::end(std::exception_ptr failure) {
    ConversationCoordinator &coordinator = coordinator_;
    if (!failure) {
        coordinator.commit({.state = ConversationState::ready(), .messages = true});
        coordinator.followUps_.moderate(coordinator.currentLeafNode_);
        coordinator.followUps_.requestSuggestions(coordinator.currentLeafNode_);
        coordinator.track(Analytics::ThreadEvent::completionFinished);
        return;
    }
    const StreamFailure read =
        StreamFailure::read(failure, coordinator.services_.remoteFeatureFlagManager->boolFor(
                                         Flagpole::RemoteFeatureFlagKey::disableStreamingNetworkErrorFix));
    if (!read.shown) {
        // A failure that shows nothing (a stop before the first response, a dropped transfer while
        // the switch says so) must not leave the conversation waiting for a reply that never comes.
        coordinator.commit({.state = ConversationState::ready(), .messages = true});
        return;
    }
    coordinator.commit({.state = ConversationState::erroredOut(*read.shown)});
    if (read.reason)
        coordinator.track(Analytics::ThreadEvent::completionError,
                          Analytics::AnalyticsProperties{{QStringLiteral("reason"), *read.reason}});
    coordinator.log().error(read.logMessage, read.logError);
}

} // namespace Tarvik
