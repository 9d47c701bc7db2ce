/*
 * Sends a reply's rating to the backend and then triggers the thank-you. Both public methods
 * differ only in the rating they pass to the shared coroutine, which needs a conversation the
 * backend already knows.
 */
#include "Tarvik/FeedbackService.h"
#include "API/API.h"

namespace Tarvik {

FeedbackServiceError::FeedbackServiceError(Kind kind)
    : Error("the conversation has no remote id")
    , kind_(kind) {}

FeedbackService::FeedbackService(std::shared_ptr<FeedbackStateObserver> feedbackStateObserver,
                                 std::shared_ptr<API::API> api)
    : feedbackStateObserver_(std::move(feedbackStateObserver))
    , api_(std::move(api)) {}

QCoro::Task<void> FeedbackService::thumbsUp(Conversation conversation, Message message,
                                            std::optional<QString> comment) {
    return rate(std::move(conversation), std::move(message), API::MessageFeedbackRating::thumbsUp,
                std::move(comment));
}

QCoro::Task<void> FeedbackService::thumbsDown(Conversation conversation, Message message,
                                              std::optional<QString> comment) {
    return rate(std::move(conversation), std::move(message), API::MessageFeedbackRating::thumbsDown,
                std::move(comment));
}

// The arguments are taken by value because the coroutine outlives the call that started it. The
// service itself must live until the request ends, as its observer is used afterwards.
QCoro::Task<void> FeedbackService::rate(Conversation conversation, Message message,
                                        API::MessageFeedbackRating rating, std::optional<QString> comment) {
    if (!conversation.remoteId)
        throw FeedbackServiceError(FeedbackServiceError::Kind::missingRemoteId);
    API::MessageFeedbackRequest request;
    request.conversationId = *conversation.remoteId;
    request.messageId = message.groupId;
    request.rating = rating;
    request.tags = QList<API::MessageFeedbackRequest::Tag>{};
    request.text = std::move(comment);
    co_await api_->feedback(std::move(request));
    // Reached only when the request returned normally: an error from it goes to the awaiting
    // caller and no thank-you is triggered.
    feedbackStateObserver_->triggerOneOff();
}

} // namespace Tarvik
