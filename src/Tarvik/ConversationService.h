#pragma once
// The backend's conversation bodies in the conversation domain: a page of the list is fetched and
// each item becomes a Conversation, a whole conversation body becomes one, and a body's node table
// ("mapping") becomes its Tree.
#include "API/ConversationBodies.h"
#include "Platform/Async/Error.h"
#include "Tarvik/Conversation.h"

#include <QSet>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <stop_token>

namespace API {
class API;
}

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

// One page of the backend's list: its conversations in the list's order and how many the whole list
// holds. An item that does not convert is left out (and logged) rather than failing the page, so one
// bad conversation cannot stop the paging for ever; the page's offset still moves by itemCount.
struct ConversationPage {
    QList<Conversation> conversations;
    qint64 total = 0;
    qsizetype itemCount = 0;      // items the backend sent, converted or not
    QSet<QString> skippedIds;     // backend ids of the items left out
    QSet<QString> idsWithoutTree; // items listed without their node table: a placeholder tree
};

// The repository's way to the backend's conversation list. It holds the client so the repository
// can make its own single-conversation and hiding requests through the same one.
class ConversationService {
public:
    explicit ConversationService(std::shared_ptr<API::API> api);

    const std::shared_ptr<API::API> &api() const { return api_; }

    // The page at offset, most recently changed first. The client's errors pass unchanged.
    QCoro::Task<ConversationPage> fetchConversations(qint64 offset, qint64 limit,
                                                     std::stop_token stop = {}) const;

private:
    std::shared_ptr<API::API> api_;
};

} // namespace Tarvik
