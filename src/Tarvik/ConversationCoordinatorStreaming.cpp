// Running one reply: the stream request through the backend client, each response grown into the
// tree under the current leaf, and the end of the stream (normal, stopped, failed or replaced).
#include "Tarvik/ConversationCoordinator.h"

namespace Tarvik {

namespace {

bool isAccepted(const API::ConversationMessage &message) {
    const auto role = message.author.role;
    return role != API::ConversationMessageAuthorRole::system &&
           role != API::ConversationMessageAuthorRole::user;
}

} // namespace

void ConversationCoordinator::stream(API::ConversationStreamRequest request) {
    track(Analytics::ThreadEvent::generateCompletion);
    if (suggestionsTask_) {
        suggestionsTask_->cancel();
        suggestionsTask_.reset();
    }
    if (streamTask_)
        streamTask_->stop.request_stop();
    auto run = std::make_shared<StreamRun>();
    run->generation = ++streamGeneration_;
    streamTask_ = run;
    Platform::spawn(runStream(QPointer<ConversationCoordinator>(this), std::move(request), std::move(run)));
}

bool ConversationCoordinator::ownsStream(const StreamRun &run) const {
    return run.generation == streamGeneration_;
}

QCoro::Task<void> ConversationCoordinator::runStream(QPointer<ConversationCoordinator> self,
                                                     API::ConversationStreamRequest request,
                                                     std::shared_ptr<StreamRun> run) {
    // Wakes the waiters of this run however the body below ends.
    struct FinishRun {
        StreamRun &run;
        ~FinishRun() { run.finish(); }
    } finishRun{*run};

    const std::stop_token stop = run->stop.get_token();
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
        if (!isAccepted(*response->message))
            continue;
        self->applyResponse(*response->message, response->conversationId, responseNode);
    }

    // A stream replaced by a newer one leaves the state, the slot and the follow-up work to it.
    if (!self || !self->ownsStream(*run))
        co_return;
    if (!failure) {
        self->runEndSteps();
    } else if (!self->handleStreamError(failure)) {
        // Failures that publish nothing (a stop before the first response, a dropped transfer)
        // must not leave the conversation waiting for a reply that will never come.
        self->setState(ConversationState::ready());
        self->rebuildMessages();
    }
    if (self->streamTask_ == run)
        self->streamTask_.reset();
    self->applyDeferredUpdate();
}

void ConversationCoordinator::applyResponse(const API::ConversationMessage &received,
                                            const QString &remoteConversationId, TreeNodePtr &responseNode) {
    const ConversationState previousState = state();
    setState(ConversationState::receivingResponse());

    API::ConversationMessage message = received;
    if (!message.createTime)
        message.createTime = Instant::now().unixSeconds();

    TreeNodePtr node = responseNode;
    const bool isNewNode = !node || node->content().id != message.id;
    if (isNewNode) {
        node = TreeNode::make(makeDeviceId(), Instant::now(), message);
        if (currentLeafNode_)
            currentLeafNode_->add(node);
        else
            node->setTree(conversation_.tree());
        setCurrentLeafNode(node);
        log().debug(QStringLiteral("Added a response node"));
    }

    const bool hadRemoteId = conversation_.remoteId.has_value();
    // The assignment re-derives everything from the conversation. With the same remote id and no
    // new node, nothing has changed since the assignment of setState() above, so it is left out: on
    // a long conversation each re-derivation walks the whole tree, and this runs for every event.
    if (isNewNode || conversation_.remoteId != remoteConversationId) {
        Conversation changed = conversation_;
        changed.remoteId = remoteConversationId;
        setConversation(std::move(changed));
    }
    node->setContent(std::move(message));
    rebuildMessages();
    if (previousState.kind() == ConversationState::Kind::awaitingResponse)
        moderateLatest(!hadRemoteId);
    responseNode = std::move(node);
}

void ConversationCoordinator::runEndSteps() {
    setState(ConversationState::ready());
    rebuildMessages();
    moderate(currentLeafNode_);
    requestSuggestions(currentLeafNode_);
    track(Analytics::ThreadEvent::completionFinished);
}

} // namespace Tarvik
