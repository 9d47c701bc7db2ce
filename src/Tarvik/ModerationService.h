#pragma once
// Asks the backend whether one message of a conversation is flagged or blocked. A user's message is
// judged alone; any other message together with up to three of its nearest ancestors, so a reply is
// judged in the light of what prompted it. Holds no state: overlapping calls are independent.
#include "API/ModerationResult.h"
#include "Platform/Async/Error.h"
#include "Tarvik/Conversation.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <stop_token>

namespace API {
class API;
}

namespace Tarvik {

class ModerationServiceError : public Platform::Error {
public:
    enum class Kind {
        missingRemoteId, // the conversation is not stored on the backend yet
    };
    explicit ModerationServiceError(Kind kind);
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// The text sent for node: its message alone when the author is the user, else its three nearest
// ancestors found in tree and the node, farthest first, joined with "\n\n".
QString moderationInput(const Tree &tree, const TreeNode &node);

class ModerationService {
public:
    explicit ModerationService(std::shared_ptr<API::API> api);

    // The verdict under the message id (not the node id: a node made on the device has its own).
    // Throws ModerationServiceError before any request when the conversation has no remote id; the
    // client's errors pass unchanged.
    QCoro::Task<API::ModerationResult> moderate(Conversation conversation, TreeNodePtr node,
                                                std::stop_token stop = {}) const;

private:
    std::shared_ptr<API::API> api_;
};

} // namespace Tarvik
