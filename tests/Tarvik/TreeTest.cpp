// The message tree, the conversation value, its cache file form and the conversion of backend
// bodies into trees and conversations.
#include "Platform/Json/JsonCoding.h"
#include "Support/TestMain.h"
#include "Tarvik/Constants.h"
#include "Tarvik/ConversationService.h"
#include "TreeFixtures.h"

#include <QFile>
#include <QJsonDocument>
#include <QTest>

using namespace Tarvik;
using namespace TarvikTest;

namespace {

// Reads a sample file from the directory compiled in as TARVIK_GOLDEN_DIR. A missing file aborts
// the whole run through qFatal, since empty bytes would show up later as a misleading decode
// failure.
QByteArray golden(const char *name) {
    QFile file(QStringLiteral(TARVIK_GOLDEN_DIR "/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing golden file %s", name);
    return file.readAll();
}

// Comparing parsed objects instead of bytes leaves white space and member order out of a
// comparison. Bytes that are not a JSON object give an empty object.
QJsonValue parsed(const QByteArray &bytes) {
    return QJsonDocument::fromJson(bytes).object();
}

// Decoding alone leaves the nodes without a link to their tree, so their walks find nothing.
// Adoption sets that link, and decodedTreeWalksOnlyAfterAdoption shows the state before it.
Conversation decode(const QByteArray &bytes) {
    Conversation c = API::apiDecoder.decode<Conversation>(bytes);
    c.tree()->adoptAllNodes();
    return c;
}

// One entry of a backend node table. No parent makes the node a candidate for the root; no message
// makes treeFromMapping put the empty system message in its place.
API::ConversationResponseNode wireNode(QString id, std::optional<QString> parent, QList<QString> children,
                                       std::optional<API::ConversationMessage> message = std::nullopt) {
    return {std::move(id), std::move(parent), std::move(children), std::move(message)};
}

} // namespace

class TreeTest : public QObject {
    Q_OBJECT

private slots:
    void newTreeHoldsItsRoot() {
        const auto root = node(QStringLiteral("r"));
        const auto tree = Tree::make(root);
        QCOMPARE(tree->storage().size(), 1);
        QCOMPARE(tree->rootNode(), root);
        QCOMPARE(root->tree(), tree);
    }

    void walksFollowFirstChildAndBranches() {
        BranchedTree t;
        t.a->add(t.b); // a second add keeps the first position
        QCOMPARE(t.a->children(), (QList<QString>{"b", "c"}));
        // The downward walk leaves out the node it starts from and takes the first child at each
        // step, so from a it gives b and passes over c.
        QCOMPARE(ids(t.a->collapseChildrenIntoList()), (QStringList{"b"}));
        // The full walk is the parents from the root down, then the node, then its first-child
        // chain. From c that is root, a, c: the starting node decides the branch.
        QCOMPARE(ids(t.c->collapseIntoList()), (QStringList{"root", "a", "c"}));
        QCOMPARE(ids(t.root->collapseIntoList()), (QStringList{"root", "a", "b"}));
        QCOMPARE(ids(t.b->collapseParentsIntoList()), (QStringList{"root", "a"}));
    }

    void danglingParentAndReleasedTreeEndWalks() {
        BranchedTree t;
        t.a->setParent(QStringLiteral("missing"));
        QCOMPARE(ids(t.b->collapseIntoList()), (QStringList{"a", "b"}));

        const auto orphan = t.b;
        // orphan keeps b alive while the tree and the other nodes are let go. A node does not own
        // its tree, so the walk shrinks to b itself, and a child added now has no tree to join.
        t.tree.reset();
        t.root.reset();
        t.a.reset();
        t.c.reset();
        QCOMPARE(ids(orphan->collapseIntoList()), (QStringList{"b"}));
        const auto child = node(QStringLiteral("x"));
        orphan->add(child);
        QVERIFY(!child->tree());
    }

    void firstAndDescription() {
        BranchedTree t;
        QCOMPARE(t.tree->first([](const TreeNode &n) { return n.id() == u"c"; }), t.c);
        QVERIFY(!t.tree->first([](const TreeNode &) { return false; }));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, t.tree->first([](const TreeNode &) -> bool {
            throw std::runtime_error("x");
        }));
        t.a->setContent(user(QStringLiteral("u"), QStringLiteral("hi")));
        QCOMPARE(t.a->debugDescription(),
                 QStringLiteral("[treeNode: ") + t.a->content().debugDescription() + u']');
    }

    void sameIdFiledLastWins() {
        BranchedTree t;
        // The tree finds nodes by id, so adding a second b under root takes the place of the one
        // filed under a.
        const auto twin = node(QStringLiteral("b"));
        t.root->add(twin);
        QCOMPARE(t.tree->node(QStringLiteral("b")), twin);
    }

    // Damaged data: chains that loop end at the first repeat; a missing root answers nullptr.
    void cyclesAndMissingRootNeverHang() {
        BranchedTree t;
        t.root->setParent(QStringLiteral("b")); // b -> a -> root -> b
        QCOMPARE(ids(t.b->collapseParentsIntoList()), (QStringList{"root", "a"}));
        t.b->appendChild(QStringLiteral("root")); // first-child chain b -> root -> a -> b
        // The full walk drops repeats over both directions: root and a are listed as parents
        // already, so the way down from b adds nothing.
        QCOMPARE(ids(t.b->collapseIntoList()), (QStringList{"root", "a", "b"}));
        QCOMPARE(ids(t.a->collapseChildrenIntoList()), (QStringList{"b", "root"}));

        // The storage is intact but the root id names no entry. The conversation has no leaf then,
        // falls back to the default model and finds no message, without throwing.
        const auto damaged = Tree::fromStorage(QStringLiteral("gone"), t.tree->storage());
        QVERIFY(!damaged->rootNode());
        Conversation c(QStringLiteral("c"), ConversationConfig::defaultConfig(), damaged);
        QVERIFY(!c.currentLeafNode());
        QCOMPARE(c.latestModelSlug(), Constants::DefaultConversationModel);
        QVERIFY(!c.latestMessage(QStringLiteral("x")));
    }

    void newConversation() {
        Conversation first(QStringLiteral("1"), ConversationConfig::defaultConfig());
        Conversation second(QStringLiteral("2"), ConversationConfig::defaultConfig());
        QCOMPARE(first.tree()->storage().size(), 1);
        QCOMPARE(first.currentLeafNode(), first.tree()->rootNode());
        QCOMPARE(first.creationDate, std::optional<Instant>(first.modificationDate));
        // Each conversation gets its own root node id, but the placeholder message inside the root
        // has the same id in both.
        QVERIFY(first.tree()->rootNodeId() != second.tree()->rootNodeId());
        QCOMPARE(first.tree()->rootNode()->content().id, second.tree()->rootNode()->content().id);
        QCOMPARE(first.tree()->rootNodeId().size(), 36);
        QCOMPARE(first.tree()->rootNodeId(), first.tree()->rootNodeId().toUpper());

        Conversation copy = first;
        copy.title = QStringLiteral("other");
        // The title does not count for equality, while a different tree makes two conversations
        // with one id unequal. The hash does not take in the tree, so such conversations share a
        // hash, which a hash table allows.
        QVERIFY(copy == first);
        QCOMPARE(copy.tree(), first.tree()); // copies share the tree
        const Conversation sameIdOtherTree(QStringLiteral("1"), ConversationConfig::defaultConfig());
        QVERIFY(!(sameIdOtherTree == first));
        QCOMPARE(qHash(sameIdOtherTree), qHash(first));
    }

    void leafSlugAndSearch() {
        BranchedTree t;
        auto reply1 = assistant(QStringLiteral("r1"), QStringLiteral("Hello "));
        reply1.metadata = API::ConversationMessageMetadata{};
        reply1.metadata->modelSlug = QStringLiteral("slug-b");
        t.b->setContent(reply1);
        auto reply2 = assistant(QStringLiteral("r2"));
        // The parts join to "WORld", so the search for "ORLD" matches only across the break and
        // without regard to case.
        reply2.content = API::TextContent(QStringList{"WOR", "ld"});
        t.c->setContent(reply2);
        t.a->setContent(user(QStringLiteral("u"), QStringLiteral("world question")));

        Conversation c(QStringLiteral("c"), ConversationConfig::defaultConfig(), t.tree);
        QCOMPARE(c.currentLeafNode(), t.b);
        c.currentLeafNodeId = QStringLiteral("c");
        QCOMPARE(c.currentLeafNode(), t.c);
        QCOMPARE(c.latestModelSlug(), QStringLiteral("slug-b")); // reads the first-child chain
        // Both the user's "world question" and this reply contain the text. The reply is nearer
        // the end of the path root, a, c, so it is the one returned.
        QCOMPARE(c.latestMessage(QStringLiteral("ORLD"))->id, QStringLiteral("r2")); // across parts
        QCOMPARE(c.latestMessage(QStringLiteral("QUESTION"))->id, QStringLiteral("u"));
        QVERIFY(!c.latestMessage(QString()));
        // An unknown leaf id is not an error: the leaf falls back to the end of the first-child
        // chain from the root, which is b.
        c.currentLeafNodeId = QStringLiteral("nowhere");
        QCOMPARE(c.currentLeafNode(), t.b);
    }

    void sortedNewestFirstAndStable() {
        QList<Conversation> list;
        // 11a and 11b share the instant 11.0 and are appended in that order, which a stable sort
        // has to keep when it turns 10, 12, 11, 11 into 12, 11, 11, 10.
        for (const auto &[id, at] : {std::pair{"10", 10.0}, {"12", 12.0}, {"11a", 11.0}, {"11b", 11.0}}) {
            Conversation c(QString::fromLatin1(id), ConversationConfig::defaultConfig());
            c.modificationDate = Instant{at};
            list.append(c);
        }
        QStringList order;
        for (const auto &c : sorted(list))
            order.append(c.id);
        QCOMPARE(order, (QStringList{"12", "11a", "11b", "10"}));
    }

    // The file form round-trips exactly (instants as doubles, node ids untouched, odd keys kept).
    void goldenRoundTrip_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("full") << "conversation.json";
        QTest::newRow("minimal") << "conversation-minimal.json";
    }
    void goldenRoundTrip() {
        QFETCH(QString, file);
        const QByteArray bytes = golden(file.toLatin1().constData());
        const Conversation c = decode(bytes);
        QCOMPARE(parsed(API::apiEncoder.encode(c)), parsed(bytes));
    }

    void decodedTreeWalksOnlyAfterAdoption() {
        const Conversation c = API::apiDecoder.decode<Conversation>(golden("conversation.json"));
        const auto leaf = c.tree()->node(QStringLiteral("b7c1e2d0-reply"));
        // The leaf names its parent, but without a tree it has nowhere to look that id up, so the
        // walk is empty. After adoption the same node finds its two parents.
        QVERIFY(leaf->collapseParentsIntoList().isEmpty());
        c.tree()->adoptAllNodes();
        QCOMPARE(leaf->collapseParentsIntoList().size(), 2);
    }

    void goldenValues() {
        const Conversation c = decode(golden("conversation.json"));
        QCOMPARE(c.configuration.pluginIDs, std::optional<QList<QString>>(QList<QString>{"plugin-1"}));
        QCOMPARE(c.modificationDate.secondsSinceReferenceDate, 708912345.987654321);
        QCOMPARE(c.currentLeafNode()->id(), QStringLiteral("b7c1e2d0-reply"));
        QCOMPARE(ids(c.currentLeafNode()->collapseParentsIntoList()),
                 (QStringList{"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9", "a1d0c6e2-user"}));
        const Conversation minimal = decode(golden("conversation-minimal.json"));
        QVERIFY(!minimal.title && !minimal.remoteId && !minimal.creationDate &&
                !minimal.configuration.pluginIDs);

        // The default configuration writes its empty list; an absent one writes nothing.
        const QJsonObject config =
            API::JsonCodec<ConversationConfig>::encode(ConversationConfig::defaultConfig()).toObject();
        // The key is pluginIDs with an underscore before each capital, all in small letters:
        // plugin, _i, _d, s. The golden file carries this spelling, so it has to stay.
        QCOMPARE(config.value(QStringLiteral("plugin_i_ds")), QJsonValue(QJsonArray{}));
    }

    void malformedFilesFail_data() {
        // Names the member to take out of the valid minimal file, except for "children", which is
        // made to list one child twice. Each row thus fails for one reason.
        QTest::addColumn<QByteArray>("edit");
        QTest::newRow("no modification date") << QByteArray("modification_date");
        QTest::newRow("repeated child") << QByteArray("children");
        QTest::newRow("no root id") << QByteArray("root_node_id");
    }
    void malformedFilesFail() {
        QFETCH(QByteArray, edit);
        QJsonObject object = parsed(golden("conversation-minimal.json")).toObject();
        QJsonObject tree = object.value(QStringLiteral("tree")).toObject();
        if (edit == "children") {
            QJsonObject storage = tree.value(QStringLiteral("storage")).toObject();
            // QJsonObject hands out copies, so each changed level has to be inserted back into the
            // one around it, from the root node outwards.
            QJsonObject root = storage.value(QStringLiteral("ROOT")).toObject();
            root.insert(QStringLiteral("children"), QJsonArray{"x", "x"});
            storage.insert(QStringLiteral("ROOT"), root);
            tree.insert(QStringLiteral("storage"), storage);
        } else {
            tree.remove(QString::fromLatin1(edit));
            object.remove(QString::fromLatin1(edit));
        }
        object.insert(QStringLiteral("tree"), tree);
        QVERIFY_THROWS_EXCEPTION(API::DecodingError,
                                 API::apiDecoder.decode<Conversation>(QJsonDocument(object).toJson()));
    }

    // Backend node tables: the root is chosen deterministically, loops and repeats do no harm.
    void treeFromMappingChoosesRoot_data() {
        QTest::addColumn<std::optional<QString>>("currentNode");
        QTest::addColumn<QString>("root");
        // Two nodes have no parent, a-root and z-root. Going up from z-child reaches z-root, so
        // that one wins although a-root is the smaller id.
        QTest::newRow("reachable from the current node") << std::optional<QString>("z-child") << "z-root";
        // Taking the smallest id makes the choice independent of the order of QHash, which can
        // differ between runs.
        QTest::newRow("smallest id without a current node") << std::optional<QString>() << "a-root";
        // Going up from loop1 leads to loop2 and back without meeting a parentless node, so the
        // choice is made as if no current node were given.
        QTest::newRow("current node in a loop") << std::optional<QString>("loop1") << "a-root";
    }
    void treeFromMappingChoosesRoot() {
        QFETCH(std::optional<QString>, currentNode);
        QFETCH(QString, root);
        QHash<QString, API::ConversationResponseNode> mapping{
            {"a-root", wireNode("a-root", {}, {})},
            {"z-root", wireNode("z-root", {}, {"z-child", "z-child"})},
            {"z-child", wireNode("z-child", "z-root", {}, assistant("m", "hi"))},
            {"loop1", wireNode("loop1", "loop2", {"loop2"})},
            {"loop2", wireNode("loop2", "loop1", {"loop1"})},
        };
        const auto tree = treeFromMapping(mapping, currentNode);
        QCOMPARE(tree->rootNodeId(), root);
        QCOMPARE(tree->storage().size(), 5);
        QCOMPARE(tree->node("z-root")->children(), (QList<QString>{"z-child"}));
        QCOMPARE(tree->node("z-root")->content().id, emptySystemMessage().id);
        QCOMPARE(ids(tree->node("loop1")->collapseIntoList()), (QStringList{"loop2", "loop1"}));
        QVERIFY(tree->node("z-child")->tree() == tree);
    }

    void treeFromMappingWithoutRootThrows() {
        // The parent b is not in the table, and a node whose parent is missing does not count as a
        // root.
        QHash<QString, API::ConversationResponseNode> mapping{{"a", wireNode("a", "b", {})}};
        try {
            treeFromMapping(mapping);
            QFAIL("no error");
        } catch (const ConversationServiceError &e) {
            QCOMPARE(e.kind(), ConversationServiceError::Kind::noRootNodeFound);
        }
    }

    void listItemAndBodyConversion() {
        // A list item has no messages and no model slug, so the conversation gets a placeholder
        // root with the empty system message and the default model. White space around the title
        // is trimmed.
        API::ConversationListResponseItem item;
        item.id = QStringLiteral("conv");
        item.title = QStringLiteral("  Title\n");
        item.currentNode = QStringLiteral("leaf");
        item.createTime = QDateTime::fromSecsSinceEpoch(1000, Qt::UTC);
        item.updateTime = QDateTime::fromSecsSinceEpoch(2000, Qt::UTC);
        const Conversation listed = toConversation(item);
        QCOMPARE(listed.remoteId, std::optional<QString>("conv"));
        QCOMPARE(listed.title, std::optional<QString>("Title"));
        QCOMPARE(listed.currentLeafNodeId, std::optional<QString>("leaf"));
        QCOMPARE(listed.configuration.model, Constants::DefaultConversationModel);
        QCOMPARE(listed.tree()->rootNode()->content().id, emptySystemMessage().id);
        QCOMPARE(listed.modificationDate.unixSeconds(), 2000.0);

        API::ConversationResponse body;
        body.currentNode = QStringLiteral("n1");
        body.createTime = 1687219200.123456;
        body.updateTime = 1687219300.5;
        auto reply = assistant(QStringLiteral("m1"), QStringLiteral("x"));
        reply.metadata = API::ConversationMessageMetadata{};
        reply.metadata->modelSlug = QStringLiteral("qrm-4");
        body.mapping = {{"root", wireNode("root", {}, {"n1"})}, {"n1", wireNode("n1", "root", {}, reply)}};
        const Conversation full = toConversation(body, QStringLiteral("local"), QStringLiteral("remote"));
        QCOMPARE(full.id, QStringLiteral("local"));
        QVERIFY(!full.title);
        QCOMPARE(full.configuration.model, QStringLiteral("qrm-4"));
        QCOMPARE(full.creationDate->unixSeconds(), 1687219200.123456);
        QVERIFY(!full.tree()->node("n1")->content().createTime); // createdAt is then the time of conversion
    }
};

VANTREL_TEST_CLASS(TreeTest)
#include "TreeTest.moc"
