#include "Tarvik/LatestModelSlug.h"

namespace Tarvik {

void LatestModelSlug::reset(const Conversation &conversation) {
    *this = LatestModelSlug();
    const TreeNodePtr root = conversation.tree()->rootNode();
    if (!root)
        return;
    const QList<TreeNodePtr> chain = root->collapseIntoList();
    chainEnd_ = chain.constLast();
    for (auto it = chain.crbegin(); it != chain.crend() && !recorded_; ++it)
        record(*it);
}

void LatestModelSlug::added(const TreeNodePtr &node) {
    if (!chainEnd_ || node->parent() != chainEnd_->id() || chainEnd_->children().isEmpty() ||
        chainEnd_->children().constFirst() != node->id())
        return;
    chainEnd_ = node;
    record(node);
}

void LatestModelSlug::replaced(const Conversation &conversation, const TreeNodePtr &node) {
    // A node without children lies on the chain only at its end; one with children may lie anywhere
    // on it, which only a search tells.
    if (!node->children().isEmpty()) {
        reset(conversation);
    } else if (node == chainEnd_) {
        const auto &metadata = node->content().metadata;
        if (metadata && metadata->modelSlug)
            record(node);
        else if (node == recordedBy_)
            reset(conversation); // its slug is gone: the one above it counts again
    }
}

void LatestModelSlug::record(const TreeNodePtr &node) {
    const auto &metadata = node->content().metadata;
    if (metadata && metadata->modelSlug) {
        recorded_ = *metadata->modelSlug;
        recordedBy_ = node;
    }
}

} // namespace Tarvik
