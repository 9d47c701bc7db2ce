/*
 * Walks the branch from root to node, giving each node a group id, then builds a display message
 * per node and keeps those with a listed role. A group id is derived from the element before it,
 * so the path has to be built from the root down. The streaming state is laid over the finished
 * list last, because it touches only the end of it.
 */
#include "Tarvik/MessageListAdapter.h"

namespace Tarvik {

namespace {

bool continuesGroup(API::ConversationMessageAuthorRole role) {
    return role == API::ConversationMessageAuthorRole::assistant ||
           role == API::ConversationMessageAuthorRole::tool;
}

bool isListed(Message::Role role) {
    switch (role) {
    case Message::Role::user:
    case Message::Role::assistant:
    case Message::Role::browseQuery:
    case Message::Role::quorlinCode:
    case Message::Role::quorlinResult:
        return true;
    default:
        return false;
    }
}

} // namespace

MessageListAdapter::ModerationIndex
MessageListAdapter::moderationResultsByMessageId(const QList<API::ModerationResult> &results) {
    ModerationIndex index;
    for (const API::ModerationResult &result : results)
        index[result.messageId].append(result);
    return index;
}

QString MessageListAdapter::groupId(const PathElement *previous, const API::ConversationMessage &message) {
    // For user u1, assistant a1, tool t1 and assistant a2 whose endTurn is true, the groups are
    // u1, a1, a1, a1; a following assistant a3 starts group a3. Copying the previous group id, not
    // the previous message id, carries a1 through the whole run.
    if (previous && continuesGroup(message.author.role) && continuesGroup(previous->message().author.role) &&
        previous->message().endTurn != true)
        return previous->groupId;
    return message.id;
}

QList<MessageListAdapter::PathElement> MessageListAdapter::pathMessages(const TreeNodePtr &node) const {
    QList<TreeNodePtr> nodes = node->collapseParentsIntoList();
    // The collected list holds the ancestors, so the node itself is added as the last element. The
    // node must not be null.
    nodes.append(node);
    QList<PathElement> path;
    path.reserve(nodes.size());
    // The pointer to the last element is used only inside groupId, which returns before append
    // changes the list.
    for (const TreeNodePtr &current : std::as_const(nodes))
        path.append({groupId(path.isEmpty() ? nullptr : &path.constLast(), current->content()), current});
    return path;
}

std::optional<Message> MessageListAdapter::listedMessage(const QList<PathElement> &path, qsizetype i,
                                                         const QString &conversationId,
                                                         const ModerationIndex &moderation,
                                                         const PluginTable &plugins) {
    const API::ConversationMessage &message = path.at(i).message();
    const API::ConversationMessage *previous = i > 0 ? &path.at(i - 1).message() : nullptr;
    const API::ConversationMessage *next = i + 1 < path.size() ? &path.at(i + 1).message() : nullptr;
    const API::ModerationResult *result = nullptr;
    // An entry in the index is created only by appending to it, so a list that is found has a
    // first result. The pointer refers into moderation, which must outlive the call to fromWire.
    if (const auto it = moderation.constFind(message.id); it != moderation.cend())
        result = &it->first();
    Message built =
        Message::fromWire(conversationId, path.at(i).groupId, message, previous, next, result, plugins);
    // The test is on the role fromWire chose, not the author role on the wire, so the message has
    // to be built first.
    if (!isListed(built.role))
        return std::nullopt;
    return built;
}

QList<Message> MessageListAdapter::messages(const QList<PathElement> &path, const Conversation &conversation,
                                            const PluginTable &plugins) const {
    const ModerationIndex moderation =
        moderationResultsByMessageId(conversation.moderationResults.value_or(QList<API::ModerationResult>{}));
    QList<Message> out;
    // The path size is an upper bound: filtered elements leave no gap, so an index in the result
    // is not an index in the path.
    out.reserve(path.size());
    // Neighbours are taken from the whole path, before the filter.
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (auto built = listedMessage(path, i, conversation.id, moderation, plugins))
            out.append(std::move(*built));
    }
    return out;
}

Message MessageListAdapter::arriving(Message message) {
    message.isComplete = false;
    message.canBeContinued = false;
    return message;
}

Message MessageListAdapter::typingIndicator(const Conversation &conversation, const QString &modelSlug) {
    // The same id serves as message id and group id, so the placeholder forms a group of its own.
    const QString id = makeDeviceId();
    return Message(id, conversation.id, id, Message::Role::assistant,
                   Message::PlainText{Message::typingIndicator()}, Instant::now(), true, false, false, false,
                   modelType(modelSlug));
}

QList<Message> MessageListAdapter::applyStreamingState(QList<Message> messages,
                                                       const Conversation &conversation, StreamingState state,
                                                       const QString &modelSlug) const {
    switch (state) {
    case StreamingState::receivingResponse:
        // An empty list has no last message to mark and is returned unchanged.
        if (!messages.isEmpty())
            messages.last() = arriving(std::move(messages.last()));
        break;
    case StreamingState::awaitingResponse:
        messages.append(typingIndicator(conversation, modelSlug));
        break;
    case StreamingState::ready:
    case StreamingState::erroredOut:
        break;
    }
    return messages;
}

} // namespace Tarvik
