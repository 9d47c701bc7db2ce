/*
 * Holds a conversation's message tree with its settings and dates, and answers questions about its
 * latest messages by walking lists of nodes from their end. Searches by text go through
 * currentLeafNode() and visitShownMessages(), while the model lookup starts at the root. The
 * codecs at the end store the same fields as JSON; decoding runs the constructor first and then
 * overwrites the dates it set.
 */
#include "Tarvik/Conversation.h"

#include "Platform/Json/JsonEncoder.h"
#include "Tarvik/Constants.h"

#include <QUuid>

#include <algorithm>

namespace Tarvik {

// The plug-in list is given as empty, not left out.
const ConversationConfig &ConversationConfig::defaultConfig() {
    static const ConversationConfig instance{Constants::DefaultConversationModel, QList<QString>{}};
    return instance;
}

// Built once, at the first call: its id and creation time are then the same in each conversation
// that starts from it. What differs is the id of the tree node around it, which the constructor
// makes anew.
const API::ConversationMessage &emptySystemMessage() {
    static const API::ConversationMessage instance = [] {
        API::ConversationMessage message;
        message.id = makeDeviceId();
        message.author.role = API::ConversationMessageAuthorRole::system;
        message.content = API::TextContent::fromText(QString());
        message.createTime = Instant::now().unixSeconds();
        return message;
    }();
    return instance;
}

// Gives 36 characters, upper-case hexadecimal digits in five groups joined by hyphens.
QString makeDeviceId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

Conversation::Conversation(QString id, ConversationConfig configuration, std::shared_ptr<Tree> tree)
    : id(std::move(id))
    , configuration(std::move(configuration))
    , tree_(std::move(tree)) {
    // One reading of the clock serves both dates, so a new conversation starts with them equal.
    const Instant now = Instant::now();
    creationDate = now;
    modificationDate = now;
    // The test is on the member, since the parameter of the same purpose has been moved from.
    // Without a tree the conversation gets a single root node holding the empty system message.
    if (!tree_)
        tree_ = Tree::make(TreeNode::make(makeDeviceId(), Instant::now(), emptySystemMessage()));
}

// A stored id may be unset or name no node of this tree; both cases fall back to the last node of
// the list the root collapses into. The result is null only when the tree has no root, so callers
// check it.
TreeNodePtr Conversation::currentLeafNode() const {
    if (currentLeafNodeId) {
        if (TreeNodePtr node = tree_->node(*currentLeafNodeId))
            return node;
    }
    const TreeNodePtr root = tree_->rootNode();
    return root ? root->collapseIntoList().last() : nullptr;
}

// Walks back over messages that carry no model: for the slugs a, none, b, none it returns b. When
// no message names one, the configured model answers.
QString Conversation::latestModelSlug() const {
    if (const TreeNodePtr root = tree_->rootNode()) {
        const QList<TreeNodePtr> chain = root->collapseIntoList();
        for (auto it = chain.crbegin(); it != chain.crend(); ++it) {
            const auto &metadata = (*it)->content().metadata;
            if (metadata && metadata->modelSlug)
                return *metadata->modelSlug;
        }
    }
    return configuration.model;
}

std::optional<API::ConversationMessage> Conversation::latestMessage(const QString &containing) const {
    std::optional<API::ConversationMessage> found;
    // Every string contains the empty one, so without this test an empty search would return the
    // first message visited.
    if (containing.isEmpty())
        return found;
    visitShownMessages([&](const API::ConversationMessage &message) {
        if (message.text().contains(containing, Qt::CaseInsensitive))
            found = message;
        // Returning true ends the walk, so the match nearest the end of the branch is the one
        // copied out.
        return found.has_value();
    });
    return found;
}

// Hands over user and assistant messages from the end of the leaf's list to its start, until visit
// returns true. Messages of other roles, such as the system message at the root of a new tree, are
// passed over without a call.
void Conversation::visitShownMessages(
    const std::function<bool(const API::ConversationMessage &)> &visit) const {
    const TreeNodePtr leaf = currentLeafNode();
    if (!leaf)
        return;
    const QList<TreeNodePtr> branch = leaf->collapseIntoList();
    for (auto it = branch.crbegin(); it != branch.crend(); ++it) {
        const API::ConversationMessage &message = (*it)->content();
        const auto role = message.author.role;
        if (role != API::ConversationMessageAuthorRole::user &&
            role != API::ConversationMessageAuthorRole::assistant)
            continue;
        if (visit(message))
            return;
    }
}

// Newest first. The sort is stable, so conversations with equal dates keep the order they came in,
// and it works on the parameter's own copy of the list.
QList<Conversation> sorted(QList<Conversation> conversations) {
    std::stable_sort(
        conversations.begin(), conversations.end(),
        [](const Conversation &a, const Conversation &b) { return a.modificationDate > b.modificationDate; });
    return conversations;
}

// Hashing the id alone keeps the hash unchanged when the title, dates or messages change.
size_t qHash(const Conversation &conversation, size_t seed) {
    return qHash(conversation.id, seed);
}

} // namespace Tarvik

namespace API {

Tarvik::ConversationConfig JsonCodec<Tarvik::ConversationConfig>::decode(const JsonDecoder &d) {
    const JsonKeyedDecoder object = d.object();
    return {object.required<QString>(u"model"), object.optional<QList<QString>>(u"pluginIDs")};
}

QJsonValue JsonCodec<Tarvik::ConversationConfig>::encode(const Tarvik::ConversationConfig &value) {
    JsonObjectEncoder out;
    out.encode(u"model", value.model);
    out.encodeIfPresent(u"pluginIDs", value.pluginIDs);
    return out.object();
}

Tarvik::Conversation JsonCodec<Tarvik::Conversation>::decode(const JsonDecoder &d) {
    const JsonKeyedDecoder object = d.object();
    Tarvik::Conversation conversation(object.required<QString>(u"id"),
                                      object.required<Tarvik::ConversationConfig>(u"configuration"),
                                      object.required<std::shared_ptr<Tarvik::Tree>>(u"tree"));
    conversation.remoteId = object.optional<QString>(u"remoteId");
    // This replaces the date the constructor set: a stored conversation without a creation date
    // ends up with none, not with the time of loading.
    conversation.creationDate = object.optional<Tarvik::Instant>(u"creationDate");
    conversation.modificationDate = object.required<Tarvik::Instant>(u"modificationDate");
    conversation.currentLeafNodeId = object.optional<QString>(u"currentLeafNodeId");
    conversation.title = object.optional<QString>(u"title");
    conversation.moderationResults = object.optional<QList<ModerationResult>>(u"moderationResults");
    return conversation;
}

// The keys have to stay the ones decode() reads. Optional fields without a value are left out of
// the object, and decode() accepts their absence; id, modificationDate, configuration and tree are
// written unconditionally because it requires them.
QJsonValue JsonCodec<Tarvik::Conversation>::encode(const Tarvik::Conversation &value) {
    JsonObjectEncoder out;
    out.encode(u"id", value.id);
    out.encodeIfPresent(u"remoteId", value.remoteId);
    out.encodeIfPresent(u"creationDate", value.creationDate);
    out.encode(u"modificationDate", value.modificationDate);
    out.encodeIfPresent(u"currentLeafNodeId", value.currentLeafNodeId);
    out.encodeIfPresent(u"title", value.title);
    out.encodeIfPresent(u"moderationResults", value.moderationResults);
    out.encode(u"configuration", value.configuration);
    out.encode(u"tree", value.tree());
    return out.object();
}

} // namespace API
