#pragma once
// Sends the user's rating of a reply and, once the backend has accepted it, raises the thank-you.
// The rating is filed under the reply's group id: a reply made of several backend messages is known
// to the backend by the first of them.
#include "API/MessageBodies.h"
#include "Platform/Async/Error.h"
#include "Tarvik/Conversation.h"
#include "Tarvik/FeedbackStateObserver.h"
#include "Tarvik/Message.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace API {
class API;
}

namespace Tarvik {

class FeedbackServiceError : public Platform::Error {
public:
    enum class Kind {
        missingRemoteId, // the conversation is not stored on the backend yet
    };
    explicit FeedbackServiceError(Kind kind);
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

class FeedbackService {
public:
    FeedbackService(std::shared_ptr<FeedbackStateObserver> feedbackStateObserver,
                    std::shared_ptr<API::API> api);

    // Throw FeedbackServiceError before any request when the conversation has no remote id; the
    // client's errors pass unchanged and raise no thank-you.
    QCoro::Task<void> thumbsUp(Conversation conversation, Message message,
                               std::optional<QString> comment = std::nullopt);
    QCoro::Task<void> thumbsDown(Conversation conversation, Message message,
                                 std::optional<QString> comment = std::nullopt);

private:
    QCoro::Task<void> rate(Conversation conversation, Message message, API::MessageFeedbackRating rating,
                           std::optional<QString> comment);

    std::shared_ptr<FeedbackStateObserver> feedbackStateObserver_;
    std::shared_ptr<API::API> api_;
};

} // namespace Tarvik
