// The operations that start a reply: a new user message, going on with an unfinished reply, a new
// variant of a reply, and a submit that waits for the whole reply.
#include "Tarvik/ConversationCoordinator.h"

namespace Tarvik {

namespace {

using API::ConversationMessage;
using API::ConversationMessageAuthorRole;
using Action = API::ConversationStreamRequestAction;

// Message ids are separate from node ids, both fresh random UUIDs.
ConversationMessage makeMessage(ConversationMessageAuthorRole role, const QString &text) {
    ConversationMessage message;
    message.id = makeDeviceId();
    message.author.role = role;
    message.content = API::Content(API::TextContent::fromText(text));
    message.createTime = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    return message;
}

// The nearest assistant message at or above leaf, else leaf itself; the walk ends at the root, at a
// parent id the tree does not hold, or (in a damaged tree whose parents loop) after as many steps
// as the tree has nodes.
TreeNodePtr parentForNewMessage(const TreeNodePtr &leaf, const Tree &tree) {
    qsizetype steps = tree.storage().size();
    for (TreeNodePtr node = leaf; node && steps-- >= 0;) {
        if (node->content().author.role == ConversationMessageAuthorRole::assistant)
            return node;
        node = node->parent() ? tree.node(*node->parent()) : nullptr;
    }
    return leaf;
}

} // namespace

API::ConversationStreamRequest
ConversationCoordinator::makeRequest(QString parentMessageId, Action action,
                                     std::optional<QList<ConversationMessage>> messages,
                                     std::optional<QList<QString>> pluginIds) const {
    return API::ConversationStreamRequest(conversation_.remoteId, std::move(parentMessageId), action,
                                          std::move(messages), modelState_.share()->slug(),
                                          std::move(pluginIds), !services_.settings->historyEnabled());
}

QCoro::Task<void> ConversationCoordinator::submit(QString prompt) {
    setState(ConversationState::awaitingResponse());
    const ConversationMessage userMessage = makeMessage(ConversationMessageAuthorRole::user, prompt);
    QList<ConversationMessage> messages{userMessage};

    const TreeNodePtr leaf = currentLeafNode_;
    const TreeNodePtr parent = leaf ? parentForNewMessage(leaf, *conversation_.tree()) : nullptr;

    const bool isNewOnBackend = !conversation_.remoteId;
    const std::optional<QString> systemPromptText = systemPrompt_.get();
    if (isNewOnBackend && systemPromptText && !systemPromptText->isEmpty())
        messages.prepend(makeMessage(ConversationMessageAuthorRole::system, *systemPromptText));

    std::optional<QList<QString>> pluginIds;
    if (isNewOnBackend && modelState_.share()->supportsPlugins()) {
        pluginIds.emplace();
        for (const PluginType &type : *pluginTypes_.share())
            pluginIds->append(type.id());
    }

    auto request = makeRequest(parent ? parent->content().id : QString(), Action::next, std::move(messages),
                               std::move(pluginIds));

    const TreeNodePtr node = TreeNode::make(makeDeviceId(), Instant::now(), userMessage);
    if (leaf)
        leaf->add(node);
    else
        node->setTree(conversation_.tree());
    setCurrentLeafNode(node);
    stream(std::move(request));
    co_return;
}

QCoro::Task<void> ConversationCoordinator::continue_(Message message) {
    stream(makeRequest(message.id, Action::continue_, std::nullopt, std::nullopt));
    co_return;
}

QCoro::Task<void> ConversationCoordinator::reroll(Message message) {
    const TreeNodePtr userNode = nearestUserAncestor(message.id);
    if (!userNode)
        co_return;
    setState(ConversationState::awaitingResponse());
    setCurrentLeafNode(userNode);
    stream(makeRequest(userNode->content().id, Action::variant,
                       QList<ConversationMessage>{userNode->content()}, std::nullopt));
}

QCoro::Task<void> ConversationCoordinator::singleShotSubmit(QString prompt) {
    co_await submit(std::move(prompt));
    const std::shared_ptr<StreamRun> run = streamTask_;
    if (!run || run->finished)
        co_return;
    // The wakeup belongs to this wait; the run only wakes it, so the coordinator may go meanwhile.
    auto ended = Platform::Wakeup::make();
    run->waiters.push_back(ended);
    co_await ended->wait();
}

} // namespace Tarvik
