/*
 * Builds messages, tree nodes and one ready branched tree, so that a test case states just the
 * ids, roles and texts it cares about; nodes get a fixed instant, which keeps the fixtures the
 * same from run to run.
 */
#pragma once
// Small builders shared by the conversation model tests.
#include "Tarvik/Conversation.h"

namespace TarvikTest {

inline API::ConversationMessage message(QString id, API::ConversationMessageAuthorRole role,
                                        QString text = {}) {
    API::ConversationMessage m;
    m.id = std::move(id);
    m.author.role = role;
    m.content = API::TextContent::fromText(text);
    return m;
}

inline API::ConversationMessage user(QString id, QString text = {}) {
    return message(std::move(id), API::ConversationMessageAuthorRole::user, std::move(text));
}

inline API::ConversationMessage assistant(QString id, QString text = {}) {
    return message(std::move(id), API::ConversationMessageAuthorRole::assistant, std::move(text));
}

inline Tarvik::TreeNodePtr node(const QString &id, API::ConversationMessage content = {}) {
    // A content without an id gets one made from the node id, so node "a" carries message "m-a".
    if (content.id.isEmpty())
        content.id = QStringLiteral("m-") + id;
    return Tarvik::TreeNode::make(id, Tarvik::Instant{1.5}, std::move(content));
}

// root -> a -> b, and c as a second branch under a.
struct BranchedTree {
    Tarvik::TreeNodePtr root = node(QStringLiteral("root"));
    Tarvik::TreeNodePtr a = node(QStringLiteral("a"));
    Tarvik::TreeNodePtr b = node(QStringLiteral("b"));
    Tarvik::TreeNodePtr c = node(QStringLiteral("c"));
    std::shared_ptr<Tarvik::Tree> tree = Tarvik::Tree::make(root);
    // b is added before c, which makes it the first child of a, the one that first-child walks
    // follow.
    BranchedTree() {
        root->add(a);
        a->add(b);
        a->add(c);
    }
};

inline QStringList ids(const QList<Tarvik::TreeNodePtr> &nodes) {
    QStringList out;
    for (const auto &n : nodes)
        out.append(n->id());
    return out;
}

} // namespace TarvikTest
