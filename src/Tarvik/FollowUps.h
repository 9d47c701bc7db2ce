#pragma once
// What follows a reply: two follow-up suggestions when the remote switch and the user allow them,
// and moderation of the user's message and of the reply, whose flagged or blocked verdicts are kept
// in the conversation for the message list to mark. Every request is held and stops with cancel()
// (the coordinator's cancel, its deletion and the sign-out); a stopped request records and logs
// nothing. Part of a ConversationCoordinator; main thread.
#include "Platform/Async/SharedTask.h"
#include "Platform/Async/TaskHandle.h"

#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace Tarvik {

class ConversationCoordinator;
class TreeNode;

class FollowUps {
public:
    explicit FollowUps(ConversationCoordinator &coordinator)
        : coordinator_(coordinator) {}

    // Fetches suggestions for the message of node and publishes them (an empty list too).
    void requestSuggestions(const std::shared_ptr<TreeNode> &node);
    // The suggestions for messageId, replacing a running request; none without the remote switch, the
    // user's setting or a remote id. A replaced or stopped request throws CancelledError.
    QCoro::Task<QStringList> fetchSuggestions(QString messageId);
    // After a reply's first response: moderates the user's message above the leaf, and stores a
    // conversation that the backend has just created.
    void moderateLatest(bool isNewConversation);
    // Moderates node's message and records a flagged or blocked verdict.
    void moderate(std::shared_ptr<TreeNode> node);

    void cancelSuggestions();
    // Stops the suggestions request and every moderation.
    void cancel();

private:
    static QCoro::Task<void> publishSuggestions(QPointer<ConversationCoordinator> self, QString messageId);
    static QCoro::Task<void> recordVerdict(QPointer<ConversationCoordinator> self,
                                           std::shared_ptr<TreeNode> node, std::stop_token stop);

    ConversationCoordinator &coordinator_;
    std::optional<Platform::SharedTask<QStringList>> suggestionsTask_;
    // Those that may still run; ended ones are dropped when the next starts.
    std::vector<Platform::TaskHandle> moderations_;
};

} // namespace Tarvik
