/*
 * Turns a leaf and its conversation into the shown message list, reusing earlier work where it
 * can. messages() asks grewTo() whether the kept path still fits: if so buildEnd() recomputes the
 * tail, otherwise buildAll() starts over. path_ and built_ run in parallel, one entry per
 * position, while block_ caches the listed messages of a prefix without the gaps. Any change
 * inside that prefix has to drop block_ before block() is called, since block() itself looks only
 * at lengths and gaps.
 */
#include "Tarvik/ShownBranch.h"

namespace Tarvik {

MessageList ShownBranch::messages(const TreeNodePtr &leaf, const Conversation &conversation,
                                  const PluginTable &plugins, StreamingState state,
                                  const QString &modelSlug) {
    if (!leaf) {
        *this = ShownBranch();
        return {};
    }
    // buildEnd() gives the first changed position, so the cached block is stale only when that
    // lies inside it. With blockEnd_ 9, a change at 9 keeps the block and a change at 8 drops it.
    if (!grewTo(leaf, conversation, plugins))
        buildAll(leaf, conversation, plugins);
    else if (buildEnd(leaf) < blockEnd_)
        block_.reset();

    // Skips unlisted positions at the end. For built_ = [A, none, B, none] this stops at 2: the
    // block covers [0, 2), which is A, and B stands apart.
    qsizetype lastListed = built_.size() - 1;
    while (lastListed >= 0 && !built_.at(lastListed))
        --lastListed;
    // While a reply is awaited every listed message comes before the placeholder; otherwise the last
    // listed message stands apart from the block, since it is the one a reply grows.
    if (state == StreamingState::awaitingResponse)
        return MessageList(block(built_.size()),
                           MessageListAdapter::typingIndicator(conversation, modelSlug));
    if (lastListed < 0)
        return {};
    Message last = *built_.at(lastListed);
    if (state == StreamingState::receivingResponse)
        last = MessageListAdapter::arriving(std::move(last));
    return MessageList(block(lastListed), std::move(last));
}

bool ShownBranch::grewTo(const TreeNodePtr &leaf, const Conversation &conversation,
                         const PluginTable &plugins) const {
    // The empty check also guards constLast() below and in buildEnd().
    if (path_.isEmpty() || conversation.id != conversationId_ ||
        conversation.moderationResults != moderationResults_ || plugins != plugins_)
        return false;
    const TreeNodePtr &kept = path_.constLast().node;
    // Parents are held as ids, so an equal id is not enough: both nodes must also be in the same,
    // still existing tree.
    return leaf == kept || (leaf->parent() == kept->id() && leaf->tree() && leaf->tree() == kept->tree());
}

void ShownBranch::buildAll(const TreeNodePtr &leaf, const Conversation &conversation,
                           const PluginTable &plugins) {
    conversationId_ = conversation.id;
    moderationResults_ = conversation.moderationResults;
    moderation_ = MessageListAdapter::moderationResultsByMessageId(
        moderationResults_.value_or(QList<API::ModerationResult>{}));
    plugins_ = plugins;
    path_ = MessageListAdapter().pathMessages(leaf);
    built_.clear();
    built_.reserve(path_.size());
    // Needs the whole path_ in place, since a message may depend on its neighbours.
    for (qsizetype i = 0; i < path_.size(); ++i)
        built_.append(MessageListAdapter::listedMessage(path_, i, conversationId_, moderation_, plugins_));
    block_.reset();
    blockEnd_ = 0;
}

qsizetype ShownBranch::buildEnd(const TreeNodePtr &leaf) {
    // Length before any append; it separates recomputed positions from a new one.
    const qsizetype kept = path_.size();
    if (leaf != path_.constLast().node) {
        // The empty group id is a placeholder that the loop below fills in; the matching empty
        // entry in built_ keeps the indices aligned.
        path_.append({QString(), leaf});
        built_.append(std::nullopt);
    }
    // The last kept message may change with its content or its new neighbour, and the one before it
    // shows its neighbour too (a browsing step reads the result that follows it).
    qsizetype firstChanged = path_.size();
    // With five kept positions and a new leaf this visits 3, 4 and 5; with the same leaf, 3 and 4.
    for (qsizetype i = std::max<qsizetype>(0, kept - 2); i < path_.size(); ++i) {
        path_[i].groupId =
            MessageListAdapter::groupId(i > 0 ? &path_.at(i - 1) : nullptr, path_.at(i).message());
        auto built = MessageListAdapter::listedMessage(path_, i, conversationId_, moderation_, plugins_);
        // Compared before built_ is overwritten. A new position does not count as changed: it lies
        // at or beyond blockEnd_, so no cached block contains it.
        if (i < kept && firstChanged == path_.size() && built != built_.at(i))
            firstChanged = i;
        built_[i] = std::move(built);
    }
    return firstChanged;
}

const MessageList::Block &ShownBranch::block(qsizetype end) {
    // A different end still gives the same list when the positions between the two ends list
    // nothing. With blockEnd_ 4 and end 6, the block is reused if 4 and 5 are both unlisted.
    if (!block_ || !listsNothingIn(std::min(end, blockEnd_), std::max(end, blockEnd_))) {
        QList<Message> listed;
        for (qsizetype i = 0; i < end; ++i) {
            if (built_.at(i))
                listed.append(*built_.at(i));
        }
        // A fresh list instead of an edit in place, because lists handed out earlier may still
        // share the old one.
        block_ = std::make_shared<const QList<Message>>(std::move(listed));
        blockEnd_ = end;
    }
    return block_;
}

bool ShownBranch::listsNothingIn(qsizetype from, qsizetype to) const {
    for (qsizetype i = from; i < to; ++i) {
        if (built_.at(i))
            return false;
    }
    return true;
}

} // namespace Tarvik
