// The endpoints about one message: feedback, moderation and follow-up suggestions.
#include "API/API.h"
#include "API/MessageBodies.h"

namespace API {

// Not a coroutine itself: it hands its by-value arguments on to post and returns the resulting
// task.
QCoro::Task<MessageFeedbackResponse> API::feedback(MessageFeedbackRequest request, std::stop_token stop) {
    return post<MessageFeedbackResponse>(std::move(request), url({"conversation", "message_feedback"}), true,
                                         std::move(stop));
}

// The path names no conversation or message; both ids travel in the request body.
QCoro::Task<ModerationResponse> API::moderation(ModerationRequest request, std::stop_token stop) {
    return post<ModerationResponse>(std::move(request), url({"moderations"}), true, std::move(stop));
}

// The conversation id appears only in the path, since the request body holds just the message id,
// model and count. It is wrapped as an id component, which keeps it apart from the literal path
// segments.
QCoro::Task<SuggestionsResponse> API::generateSuggestions(QString conversationId, SuggestionsRequest request,
                                                          std::stop_token stop) {
    return post<SuggestionsResponse>(std::move(request),
                                     url({"conversation", PathComponent::id(std::move(conversationId)),
                                          "experimental", "generate_suggestions"}),
                                     true, std::move(stop));
}

} // namespace API
