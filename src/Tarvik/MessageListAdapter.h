#pragma once
// Turns the shown branch of a conversation into the messages the interface lists, and lays the
// streaming state of a reply over that list. Computes only: no state, no I/O, no failure. A full
// rebuild is pathMessages, messages and applyStreamingState, in that order; the coordinator's shown
// branch (ShownBranch) keeps the result and rebuilds only its end from the same pieces.
#include "Tarvik/Conversation.h"
#include "Tarvik/Message.h"

namespace Tarvik {

class MessageListAdapter {
public:
    // A node of the branch with its group id. It holds the node, not a copy of the message: the
    // list is rebuilt for every streamed event, and long branches would copy every message each time.
    struct PathElement {
        QString groupId;
        TreeNodePtr node;
        const API::ConversationMessage &message() const { return node->content(); }
    };

    // Where a reply stands, as far as the list shows it.
    enum class StreamingState { ready, awaitingResponse, receivingResponse, erroredOut };

    using ModerationIndex = QHash<QString, QList<API::ModerationResult>>;

    static ModerationIndex moderationResultsByMessageId(const QList<API::ModerationResult> &results);

    // Root to node, with group ids: a run of assistant and tool messages shares the id of its first
    // message until one of them ends the turn.
    QList<PathElement> pathMessages(const TreeNodePtr &node) const;

    // One display message per path element (neighbours taken before filtering), keeping only the
    // roles the list shows.
    QList<Message> messages(const QList<PathElement> &path, const Conversation &conversation,
                            const PluginTable &plugins) const;

    // receivingResponse: the last message marked incomplete and not continuable. awaitingResponse:
    // a typing-indicator reply appended, its model family from modelSlug.
    QList<Message> applyStreamingState(QList<Message> messages, const Conversation &conversation,
                                       StreamingState state, const QString &modelSlug) const;

    // The group id of message following previous on the path (nullptr: message starts the path).
    static QString groupId(const PathElement *previous, const API::ConversationMessage &message);
    // The display message of path element i, built with its neighbours on the path; none when its
    // role is not listed.
    static std::optional<Message> listedMessage(const QList<PathElement> &path, qsizetype i,
                                                const QString &conversationId,
                                                const ModerationIndex &moderation,
                                                const PluginTable &plugins);
    // The last message while a reply arrives: incomplete and not continuable.
    static Message arriving(Message message);
    // The placeholder reply while one is awaited: a fresh id and the model family of modelSlug.
    static Message typingIndicator(const Conversation &conversation, const QString &modelSlug);
};

} // namespace Tarvik
