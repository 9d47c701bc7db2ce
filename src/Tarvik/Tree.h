#pragma once
// The message tree of a conversation. Nodes link to each other by id only and resolve those ids
// through their tree's node table; the table is the only owner of the nodes, and a node reaches its
// tree through a weak pointer, so there are no ownership cycles. Giving a node its tree also files it
// in the table under its own id.
//
// Trees read from files or built from backend bodies may be damaged (a root id that names no node,
// parent or first-child chains that loop). Every walk is iterative and stops at a node it has already
// visited, and rootNode() answers nullptr instead of trusting the table.
//
// Main thread once shared; a tree may be built on a worker by the code that decodes it, before anyone
// else holds it.
#include "API/ConversationMessage.h"
#include "Tarvik/Instant.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace Tarvik {

class Tree;
class TreeNode;
using TreeNodePtr = std::shared_ptr<TreeNode>;
using TreeNodeTable = QHash<QString, TreeNodePtr>;

class TreeNode : public std::enable_shared_from_this<TreeNode> {
public:
    static TreeNodePtr make(QString id, Instant createdAt, API::ConversationMessage content);

    const QString &id() const { return id_; }
    Instant createdAt() const { return createdAt_; }

    const std::optional<QString> &parent() const { return parent_; }
    void setParent(std::optional<QString> parent) { parent_ = std::move(parent); }

    // Child ids in the order they were added; no id twice.
    const QList<QString> &children() const { return children_; }
    // Appends id unless it is there already; returns whether it was added.
    bool appendChild(const QString &id);

    const API::ConversationMessage &content() const { return content_; }
    void setContent(API::ConversationMessage content) { content_ = std::move(content); }

    std::shared_ptr<Tree> tree() const { return tree_.lock(); }
    // Every assignment of a tree files this node in it under its id (replacing what was there).
    void setTree(const std::shared_ptr<Tree> &tree);

    // Ancestors, root first, without this node; stops at an id that does not resolve.
    QList<TreeNodePtr> collapseParentsIntoList() const;
    // The first-child chain below this node, without it.
    QList<TreeNodePtr> collapseChildrenIntoList() const;
    // Ancestors, this node, then its first-child chain; no node appears twice.
    QList<TreeNodePtr> collapseIntoList() const;

    // Files child in this node's tree (if it has one), makes this node its parent and appends its id.
    void add(const TreeNodePtr &child);

    // "[treeNode: <content's description>]"
    QString debugDescription() const;

private:
    struct Private {};

public:
    TreeNode(Private, QString id, Instant createdAt, API::ConversationMessage content);

private:
    QString id_;
    Instant createdAt_;
    std::optional<QString> parent_;
    QList<QString> children_;
    API::ConversationMessage content_;
    std::weak_ptr<Tree> tree_;
};

class Tree : public std::enable_shared_from_this<Tree> {
public:
    // Files rootNode in storage under its id and gives it this tree; the other nodes of storage keep
    // their tree until adoptAllNodes().
    static std::shared_ptr<Tree> make(const TreeNodePtr &rootNode, TreeNodeTable storage = {});
    // A tree as read back: nothing is adopted and the root is not checked.
    static std::shared_ptr<Tree> fromStorage(QString rootNodeId, TreeNodeTable storage);

    const QString &rootNodeId() const { return rootNodeId_; }
    // nullptr only for a damaged tree whose root id names no node.
    TreeNodePtr rootNode() const { return node(rootNodeId_); }
    TreeNodePtr node(const QString &id) const { return storage_.value(id); }
    const TreeNodeTable &storage() const { return storage_; }

    // Gives every stored node this tree (and so files it under its own id).
    void adoptAllNodes();

    // The first node of the table (in its own, unspecified order) that pred accepts; pred may throw.
    template <typename Pred>
    TreeNodePtr first(Pred &&pred) const {
        for (auto it = storage_.cbegin(); it != storage_.cend(); ++it) {
            if (pred(*it.value()))
                return it.value();
        }
        return nullptr;
    }

    // Trees are equal when their roots have the same id.
    bool operator==(const Tree &other) const { return rootNodeId_ == other.rootNodeId_; }

private:
    friend class TreeNode;
    struct Private {};

public:
    Tree(Private, QString rootNodeId, TreeNodeTable storage);

private:
    QString rootNodeId_;
    TreeNodeTable storage_;
};

} // namespace Tarvik

namespace API {
// The cache's form of instants, nodes and trees: instants as seconds since 2001, node ids as keys of
// "storage". A "children" array that names an id twice does not decode.
template <>
struct JsonCodec<Tarvik::Instant> {
    static constexpr const char *typeName = "Date";
    static Tarvik::Instant decode(const JsonDecoder &d) { return {d.number()}; }
    static QJsonValue encode(Tarvik::Instant value) {
        return JsonCodec<double>::encode(value.secondsSinceReferenceDate);
    }
};
template <>
struct JsonCodec<Tarvik::TreeNodePtr> {
    static constexpr const char *typeName = "TreeNode";
    static Tarvik::TreeNodePtr decode(const JsonDecoder &d);
    static QJsonValue encode(const Tarvik::TreeNodePtr &node);
};
template <>
struct JsonCodec<std::shared_ptr<Tarvik::Tree>> {
    static constexpr const char *typeName = "Tree";
    static std::shared_ptr<Tarvik::Tree> decode(const JsonDecoder &d);
    static QJsonValue encode(const std::shared_ptr<Tarvik::Tree> &tree);
};
} // namespace API
