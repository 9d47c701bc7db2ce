/*
 * Turns the backend's wire bodies into conversations. A list page is requested from the client and
 * its items are converted one by one, so an item that throws a Platform::Error is noted in the
 * page while the rest go on. Where a body brings a node table, the nodes are built first, the root
 * is chosen among them, and both are then handed to the tree.
 */
#include "Tarvik/ConversationService.h"
#include "API/API.h"
#include "Logging/Log.h"

#include <QSet>

namespace Tarvik {

ConversationServiceError::ConversationServiceError(Kind kind)
    : Error(kind == Kind::noRootNodeFound ? "no root node found" : "could not delete the conversation")
    , kind_(kind) {}

namespace {

TreeNodePtr nodeFrom(const API::ConversationResponseNode &wire) {
    // A wire node without a message stays in the table with the empty system message as its
    // content, so parent chains that run through it are not broken.
    const API::ConversationMessage &content = wire.message ? *wire.message : emptySystemMessage();
    const Instant createdAt =
        content.createTime ? Instant::fromUnixSeconds(*content.createTime) : Instant::now();
    TreeNodePtr node = TreeNode::make(wire.id, createdAt, content);
    node->setParent(wire.parent);
    for (const QString &child : wire.children)
        node->appendChild(child);
    return node;
}

// The parentless node at the top of currentNode's parent chain, if the chain ends at one.
TreeNodePtr rootAbove(const TreeNodeTable &nodes, const QString &currentNode) {
    // Guards against parent ids that form a loop: with a under b and b under a, the walk from a
    // meets a again and gives null instead of running on.
    QSet<QString> visited;
    TreeNodePtr node = nodes.value(currentNode);
    while (node && node->parent()) {
        if (visited.contains(node->id()))
            return nullptr;
        visited.insert(node->id());
        node = nodes.value(*node->parent());
    }
    return node;
}

std::optional<QString> trimmed(const std::optional<QString> &title) {
    return title ? std::optional<QString>(title->trimmed()) : std::nullopt;
}

} // namespace

std::shared_ptr<Tree> treeFromMapping(const QHash<QString, API::ConversationResponseNode> &mapping,
                                      const std::optional<QString> &currentNode) {
    TreeNodeTable nodes;
    nodes.reserve(mapping.size());
    TreeNodePtr smallestRoot;
    for (auto it = mapping.cbegin(); it != mapping.cend(); ++it) {
        TreeNodePtr node = nodeFrom(it.value());
        if (!node->parent() && (!smallestRoot || node->id() < smallestRoot->id()))
            smallestRoot = node;
        // Filed under the table's key, by which parent ids are looked up later. The move empties
        // node, so the root comparison has to come first.
        nodes.insert(it.key(), std::move(node));
    }
    if (!smallestRoot)
        throw ConversationServiceError(ConversationServiceError::Kind::noRootNodeFound);
    // Looked up before the table is moved into the tree. A missing current node, a loop or a
    // dangling parent gives null, and the smallest root is taken.
    TreeNodePtr root = currentNode ? rootAbove(nodes, *currentNode) : nullptr;
    auto tree = Tree::make(root ? root : smallestRoot, std::move(nodes));
    tree->adoptAllNodes();
    return tree;
}

Conversation toConversation(const API::ConversationListResponseItem &item) {
    std::shared_ptr<Tree> tree;
    if (item.mapping)
        tree = treeFromMapping(*item.mapping, item.currentNode);
    Conversation conversation(item.id, ConversationConfig::defaultConfig(), std::move(tree));
    conversation.remoteId = item.id;
    conversation.title = item.title.trimmed();
    conversation.currentLeafNodeId = item.currentNode;
    conversation.creationDate = Instant::fromDateTime(item.createTime);
    conversation.modificationDate = Instant::fromDateTime(item.updateTime);
    conversation.moderationResults = item.moderationResults;
    // The default configuration only served the constructor. It is replaced after the tree and the
    // current leaf are set, because the model slug is asked of the conversation itself.
    conversation.configuration = {conversation.latestModelSlug(), item.pluginIds};
    return conversation;
}

Conversation toConversation(const API::ConversationResponse &body, const QString &id,
                            const QString &remoteId) {
    Conversation conversation(id, ConversationConfig::defaultConfig(),
                              treeFromMapping(body.mapping, body.currentNode));
    conversation.remoteId = remoteId;
    conversation.title = trimmed(body.title);
    conversation.currentLeafNodeId = body.currentNode;
    conversation.creationDate = Instant::fromUnixSeconds(body.createTime);
    conversation.modificationDate = Instant::fromUnixSeconds(body.updateTime);
    conversation.moderationResults = body.moderationResults;
    conversation.configuration = {conversation.latestModelSlug(), body.pluginIds};
    return conversation;
}

ConversationService::ConversationService(std::shared_ptr<API::API> api)
    : api_(std::move(api)) {}

QCoro::Task<ConversationPage> ConversationService::fetchConversations(qint64 offset, qint64 limit,
                                                                      std::stop_token stop) const {
    API::ConversationListRequest request;
    request.offset = offset;
    request.limit = limit;
    request.order = API::ConversationListRequestSortOrder::updated;
    const API::ConversationListResponse response = co_await api_->conversationList(request, std::move(stop));
    ConversationPage page;
    page.total = response.total;
    // Taken from the response, not from the converted list: with 20 items at offset 40 and one
    // unreadable, 19 conversations are returned but the next offset is still 60.
    page.itemCount = response.items.size();
    page.conversations.reserve(response.items.size());
    for (const API::ConversationListResponseItem &item : response.items) {
        try {
            page.conversations.append(toConversation(item));
        } catch (const Platform::Error &) {
            Logging::Log::main().error(QStringLiteral("Skipping a listed conversation that cannot be read"),
                                       std::current_exception());
            // The repository reads these ids when it looks for stale conversations, so a stored
            // copy of an unreadable item is not removed as unlisted.
            page.skippedIds.insert(item.id);
            continue;
        }
        if (!item.mapping)
            page.idsWithoutTree.insert(item.id);
    }
    co_return page;
}

} // namespace Tarvik
