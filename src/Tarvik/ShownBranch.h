#pragma once
// The branch a coordinator shows and the messages built from it, kept from one rebuild to the next
// so that a streamed event costs as little on a long conversation as on a short one. When the branch
// has only grown at its end since the last rebuild (the last node's content replaced, or a node added
// below it) only the end is built again, and the earlier messages stay shared with the list before;
// any other change builds everything. Either way the list equals the adapter's full computation
// (pathMessages, messages, applyStreamingState).
//
// Growing at the end assumes that the nodes above the kept last node kept their content. The
// coordinator changes a node's content only for the reply it streams, which is always its leaf.
// Main thread, like the coordinator.
#include "Tarvik/MessageList.h"
#include "Tarvik/MessageListAdapter.h"

namespace Tarvik {

class ShownBranch {
public:
    using StreamingState = MessageListAdapter::StreamingState;

    // The messages of the branch from the root to leaf (nullptr: none) with the overlay of state.
    MessageList messages(const TreeNodePtr &leaf, const Conversation &conversation,
                         const PluginTable &plugins, StreamingState state, const QString &modelSlug);

private:
    // Whether the kept branch, built with the same conversation, verdicts and plug-ins, ends at leaf
    // or at its parent.
    bool grewTo(const TreeNodePtr &leaf, const Conversation &conversation, const PluginTable &plugins) const;
    void buildAll(const TreeNodePtr &leaf, const Conversation &conversation, const PluginTable &plugins);
    // Builds the messages of the kept branch's end again, with leaf appended when it is new; returns
    // the first position whose message changed.
    qsizetype buildEnd(const TreeNodePtr &leaf);
    // The listed messages of positions [0, end), shared with earlier lists while they are the same.
    const MessageList::Block &block(qsizetype end);
    bool listsNothingIn(qsizetype from, qsizetype to) const;

    QList<MessageListAdapter::PathElement> path_;
    // Per position of path_: its message, or none when it is not listed.
    QList<std::optional<Message>> built_;
    // What the kept messages were built with.
    QString conversationId_;
    std::optional<QList<API::ModerationResult>> moderationResults_;
    MessageListAdapter::ModerationIndex moderation_;
    PluginTable plugins_;
    // The listed messages of positions [0, blockEnd_); dropped as soon as one of them changes.
    MessageList::Block block_;
    qsizetype blockEnd_ = 0;
};

} // namespace Tarvik
