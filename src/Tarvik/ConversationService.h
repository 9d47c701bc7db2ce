#pragma once
// The backend's conversation bodies in the conversation domain: a list item or a whole conversation
// becomes a Conversation, and a body's node table ("mapping") becomes its Tree.
#include "API/ConversationBodies.h"
#include "Tarvik/Conversation.h"

namespace Tarvik {

class ConversationServiceError : public Platform::Error {
public:
    enum class Kind {
        noRootNodeFound, // the node table has no node without a parent
        couldNotDelete,  // the backend did not confirm hiding a conversation
    };
    explicit ConversationServiceError(Kind kind);
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// The tree of a node table. Its root is the parentless node from which currentNode is reached
// through parent ids, else the parentless node with the smallest id, so the choice never depends on
// hash order. Throws ConversationServiceError::noRootNodeFound. Dangling ids are kept as they come.
std::shared_ptr<Tree> treeFromMapping(const QHash<QString, API::ConversationResponseNode> &mapping,
                                      const std::optional<QString> &currentNode = std::nullopt);

// A listed conversation: local and remote id are the backend's.
Conversation toConversation(const API::ConversationListResponseItem &item);
// A whole conversation body, under the local id the caller already holds.
Conversation toConversation(const API::ConversationResponse &body, const QString &id,
                            const QString &remoteId);

} // namespace Tarvik
