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

QHash<QString, QList<API::ModerationResult>>
MessageListAdapter::moderationResultsByMessageId(const QList<API::ModerationResult> &results) {
    QHash<QString, QList<API::ModerationResult>> index;
    for (const API::ModerationResult &result : results)
        index[result.messageId].append(result);
    return index;
}

QList<MessageListAdapter::PathElement> MessageListAdapter::pathMessages(const TreeNodePtr &node) const {
    QList<TreeNodePtr> nodes = node->collapseParentsIntoList();
    nodes.append(node);
    QList<PathElement> path;
    path.reserve(nodes.size());
    for (const TreeNodePtr &current : std::as_const(nodes)) {
        const API::ConversationMessage &message = current->content();
        QString groupId = message.id;
        if (!path.isEmpty()) {
            const PathElement &previous = path.constLast();
            if (continuesGroup(message.author.role) && continuesGroup(previous.message().author.role) &&
                previous.message().endTurn != true)
                groupId = previous.groupId;
        }
        path.append({std::move(groupId), current});
    }
    return path;
}

QList<Message> MessageListAdapter::messages(const QList<PathElement> &path, const Conversation &conversation,
                                            const PluginTable &plugins) const {
    const auto moderation =
        moderationResultsByMessageId(conversation.moderationResults.value_or(QList<API::ModerationResult>{}));
    QList<Message> out;
    out.reserve(path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        const API::ConversationMessage &message = path.at(i).message();
        const API::ConversationMessage *previous = i > 0 ? &path.at(i - 1).message() : nullptr;
        const API::ConversationMessage *next = i + 1 < path.size() ? &path.at(i + 1).message() : nullptr;
        const API::ModerationResult *result = nullptr;
        if (const auto it = moderation.constFind(message.id); it != moderation.cend())
            result = &it->first();
        Message built =
            Message::fromWire(conversation.id, path.at(i).groupId, message, previous, next, result, plugins);
        if (isListed(built.role))
            out.append(std::move(built));
    }
    return out;
}

QList<Message> MessageListAdapter::applyStreamingState(QList<Message> messages,
                                                       const Conversation &conversation, StreamingState state,
                                                       const QString &modelSlug) const {
    switch (state) {
    case StreamingState::receivingResponse:
        if (!messages.isEmpty()) {
            messages.last().isComplete = false;
            messages.last().canBeContinued = false;
        }
        break;
    case StreamingState::awaitingResponse: {
        const QString id = makeDeviceId();
        messages.append(Message(id, conversation.id, id, Message::Role::assistant,
                                Message::PlainText{Message::typingIndicator()}, Instant::now(), true, false,
                                false, false, modelType(modelSlug)));
        break;
    }
    case StreamingState::ready:
    case StreamingState::erroredOut:
        break;
    }
    return messages;
}

} // namespace Tarvik
