#pragma once
// The model slug that a conversation's latest message records, as Conversation::latestModelSlug()
// finds it (the latest message on the root's first-child chain that records one, else the configured
// model), kept up to date as the coordinator grows the tree instead of searched on every streamed
// event: the search walks the whole chain. Main thread, like the coordinator.
#include "Tarvik/Conversation.h"

namespace Tarvik {

class LatestModelSlug {
public:
    // Searches the conversation's tree.
    void reset(const Conversation &conversation);
    // After node was added as a child of its parent.
    void added(const TreeNodePtr &node);
    // After node's content was replaced.
    void replaced(const Conversation &conversation, const TreeNodePtr &node);

    QString slug(const Conversation &conversation) const {
        return recorded_.value_or(conversation.configuration.model);
    }

private:
    // Takes node's slug when it records one.
    void record(const TreeNodePtr &node);

    // The end of the root's first-child chain; the chain grows only below it.
    TreeNodePtr chainEnd_;
    // The latest node of the chain that records a slug, and its slug.
    TreeNodePtr recordedBy_;
    std::optional<QString> recorded_;
};

} // namespace Tarvik
