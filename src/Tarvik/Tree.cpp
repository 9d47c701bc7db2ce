/*
 * Keeps conversation nodes in a table by id and walks the branches through it. A node names its
 * parent and children by id and holds its tree weakly, so a walk looks up each step in the tree's
 * storage and works only while that tree lives. setTree() joins both sides by setting the link and
 * entering the node in the table. Decoding yields nodes without that link, so a tree from
 * fromStorage() needs adoptAllNodes() before its nodes can be walked.
 */
#include "Tarvik/Tree.h"

#include "Platform/Json/JsonEncoder.h"

#include <QSet>

namespace Tarvik {

TreeNode::TreeNode(Private, QString id, Instant createdAt, API::ConversationMessage content)
    : id_(std::move(id))
    , createdAt_(createdAt)
    , content_(std::move(content)) {}

TreeNodePtr TreeNode::make(QString id, Instant createdAt, API::ConversationMessage content) {
    // setTree() and collapseIntoList() call shared_from_this(), which requires a node owned by a
    // shared_ptr, as created here.
    return std::make_shared<TreeNode>(Private{}, std::move(id), createdAt, std::move(content));
}

// Refuses an id already present, so children_ stays free of duplicates. The JSON decoder treats
// the refusal as corrupt data; add() ignores it, which makes adding the same child again harmless
// to the list.
bool TreeNode::appendChild(const QString &id) {
    if (children_.contains(id))
        return false;
    children_.append(id);
    return true;
}

void TreeNode::setTree(const std::shared_ptr<Tree> &tree) {
    tree_ = tree;
    // A null tree clears the link and touches no storage. Otherwise the entry under this id is
    // replaced if there is one.
    if (tree)
        tree->storage_.insert(id_, shared_from_this());
}

namespace {

// The walks share one visited set, so a damaged tree whose chains loop (or meet each other) ends
// the walk at the first repeat instead of recursing for ever.
void collectParents(const TreeNode &node, const Tree &tree, QSet<const TreeNode *> &visited,
                    QList<TreeNodePtr> &out) {
    // The starting node is not marked here; callers seed visited with it, so a loop back to the
    // start ends the walk too.
    const TreeNode *current = &node;
    while (current->parent()) {
        TreeNodePtr parent = tree.node(*current->parent());
        if (!parent || visited.contains(parent.get()))
            break;
        // The raw pointer is taken before parent is moved from; the node stays alive because out
        // and the storage own it.
        visited.insert(parent.get());
        current = parent.get();
        out.append(std::move(parent));
    }
    // The walk gathers nearest first. For C under B under A it collects [B, A], reversed to [A,
    // B]. The whole list is reversed, so out must come in empty.
    std::reverse(out.begin(), out.end());
}

void collectChildren(const TreeNode &node, const Tree &tree, QSet<const TreeNode *> &visited,
                     QList<TreeNodePtr> &out) {
    const TreeNode *current = &node;
    while (!current->children().isEmpty()) {
        // Follows the first child alone, so sibling branches are left out: for A with children [B,
        // C], the walk goes on through B. The order of children_ therefore decides the result.
        TreeNodePtr child = tree.node(current->children().first());
        if (!child || visited.contains(child.get()))
            break;
        visited.insert(child.get());
        current = child.get();
        out.append(std::move(child));
    }
}

} // namespace

QList<TreeNodePtr> TreeNode::collapseParentsIntoList() const {
    QList<TreeNodePtr> out;
    // Without a living tree the ids cannot be looked up, and the result is empty.
    if (const auto tree = tree_.lock()) {
        QSet<const TreeNode *> visited{this};
        collectParents(*this, *tree, visited, out);
    }
    return out;
}

QList<TreeNodePtr> TreeNode::collapseChildrenIntoList() const {
    QList<TreeNodePtr> out;
    if (const auto tree = tree_.lock()) {
        QSet<const TreeNode *> visited{this};
        collectChildren(*this, *tree, visited, out);
    }
    return out;
}

QList<TreeNodePtr> TreeNode::collapseIntoList() const {
    QList<TreeNodePtr> out;
    const auto tree = tree_.lock();
    QSet<const TreeNode *> visited{this};
    if (tree)
        collectParents(*this, *tree, visited, out);
    // Stands between ancestors and descendants, giving root-to-end order. Without a tree the list
    // holds just this node. The cast is needed because the method is const while the list holds
    // mutable nodes.
    out.append(std::const_pointer_cast<TreeNode>(shared_from_this()));
    if (tree) {
        QList<TreeNodePtr> below;
        collectChildren(*this, *tree, visited, below);
        out.append(below);
    }
    return out;
}

// Enters the child in this node's tree, if it has one, and links the two by id. Nodes below the
// child are not entered along with it.
void TreeNode::add(const TreeNodePtr &child) {
    child->setTree(tree_.lock());
    child->parent_ = id_;
    appendChild(child->id_);
}

QString TreeNode::debugDescription() const {
    return QStringLiteral("[treeNode: ") + content_.debugDescription() + u']';
}

Tree::Tree(Private, QString rootNodeId, TreeNodeTable storage)
    : rootNodeId_(std::move(rootNodeId))
    , storage_(std::move(storage)) {}

std::shared_ptr<Tree> Tree::make(const TreeNodePtr &rootNode, TreeNodeTable storage) {
    // The root must be in the table before storage is moved into the tree. Of the given nodes,
    // just the root gets its tree link here; adoptAllNodes() sets the others.
    storage.insert(rootNode->id(), rootNode);
    auto tree = std::make_shared<Tree>(Private{}, rootNode->id(), std::move(storage));
    rootNode->setTree(tree);
    return tree;
}

// Neither links the nodes nor checks that rootNodeId is in storage.
std::shared_ptr<Tree> Tree::fromStorage(QString rootNodeId, TreeNodeTable storage) {
    return std::make_shared<Tree>(Private{}, std::move(rootNodeId), std::move(storage));
}

void Tree::adoptAllNodes() {
    // setTree() inserts into storage_, so the loop runs over a copy instead of the table being
    // written to.
    const QList<TreeNodePtr> snapshot = storage_.values();
    const auto self = shared_from_this();
    for (const TreeNodePtr &node : snapshot)
        node->setTree(self);
}

} // namespace Tarvik

namespace API {

// The parent stays a bare id, since the node it names may not be decoded yet; nothing here checks
// that it exists.
Tarvik::TreeNodePtr JsonCodec<Tarvik::TreeNodePtr>::decode(const JsonDecoder &d) {
    const JsonKeyedDecoder object = d.object();
    auto node = Tarvik::TreeNode::make(object.required<QString>(u"id"),
                                       object.required<Tarvik::Instant>(u"createdAt"),
                                       object.required<ConversationMessage>(u"content"));
    node->setParent(object.optional<QString>(u"parent"));
    const QList<QString> children = object.required<QList<QString>>(u"children");
    for (const QString &child : children) {
        if (!node->appendChild(child))
            d.fail(DecodingError::Kind::dataCorrupted,
                   QStringLiteral("The children of a node name one id twice."));
    }
    return node;
}

// A node without a parent gets no "parent" key, matching the optional read in decode. The link to
// the tree is not written. node must not be null.
QJsonValue JsonCodec<Tarvik::TreeNodePtr>::encode(const Tarvik::TreeNodePtr &node) {
    JsonObjectEncoder out;
    out.encode(u"id", node->id());
    out.encode(u"createdAt", node->createdAt());
    out.encodeIfPresent(u"parent", node->parent());
    out.encode(u"children", node->children());
    out.encode(u"content", node->content());
    return out.object();
}

std::shared_ptr<Tarvik::Tree> JsonCodec<std::shared_ptr<Tarvik::Tree>>::decode(const JsonDecoder &d) {
    const JsonKeyedDecoder object = d.object();
    QString rootNodeId = object.required<QString>(u"rootNodeId");
    return Tarvik::Tree::fromStorage(std::move(rootNodeId),
                                     object.required<Tarvik::TreeNodeTable>(u"storage"));
}

// tree must not be null. Both keys are the ones decode requires.
QJsonValue JsonCodec<std::shared_ptr<Tarvik::Tree>>::encode(const std::shared_ptr<Tarvik::Tree> &tree) {
    JsonObjectEncoder out;
    out.encode(u"rootNodeId", tree->rootNodeId());
    out.encode(u"storage", tree->storage());
    return out.object();
}

} // namespace API
