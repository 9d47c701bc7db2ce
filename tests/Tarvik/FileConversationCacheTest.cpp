// The conversation files: format against the golden files, what loads and what is skipped, hostile
// ids, removal, ordering of writes and deletes, and a non-folder at the cache path.
#include "Tarvik/FileConversationCache.h"
#include "Platform/Json/JsonCoding.h"
#include "Support/Await.h"
#include "Support/TestMain.h"
#include "TreeFixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Tarvik;
using namespace TarvikTest;
using Platform::NotAFolderError;
using TestSupport::awaitTask;

namespace {

// Exercises FileConversationCache on real folders: tests plant files by hand or through persist,
// run cache operations, and then read the disk back. The helpers read and write raw bytes, report
// permission bits, and build small conversations whose modification date decides their place in a
// loaded list. The cache's calls return tasks, and their results and errors come out through
// awaitTask. Each test works in a fresh temporary folder, except the one that puts a link at the
// app data path itself.
QByteArray readAll(const QString &path) {
    QFile file(path);
    // A file that cannot be opened reads as empty bytes, so a check against expected content fails
    // instead of stopping here.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Keeps only the nine permission bits and gives 0 when the path cannot be examined. stat follows
// links, so for a link this is the mode of its target.
unsigned mode(const QString &path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? unsigned(info.st_mode & 0777) : 0u;
}

// Bytes that are not a JSON object give an empty object, not an error.
QJsonObject parsedObject(const QByteArray &bytes) {
    return QJsonDocument::fromJson(bytes).object();
}

// TARVIK_GOLDEN_DIR must expand to a string literal, because it is joined with the slash at
// compile time.
QByteArray goldenFile(const char *name) {
    return readAll(QStringLiteral(TARVIK_GOLDEN_DIR "/") + QString::fromLatin1(name));
}

// Builds the smallest conversation with a reply: the default root and one assistant node below it.
// Callers pass the modification date to control the order in which conversations load.
Conversation cachedConversation(const QString &id, double modified) {
    Conversation c(id, ConversationConfig::defaultConfig());
    c.modificationDate = Instant{modified};
    const auto reply =
        node(QStringLiteral("reply-node"), assistant(QStringLiteral("m"), QStringLiteral("hi")));
    c.tree()->rootNode()->add(reply);
    return c;
}

QStringList conversationIds(const QList<Conversation> &conversations) {
    QStringList out;
    for (const auto &c : conversations)
        out.append(c.id);
    return out;
}

} // namespace

class FileConversationCacheTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> temp;
    // The cache path inside temp. init only names it and does not create it, so a test that plants
    // files before the first cache operation has to make the folder itself.
    QString folder;

private slots:
    void init() {
        temp = std::make_unique<QTemporaryDir>();
        folder = temp->filePath(QStringLiteral("conversations"));
    }

    void firstOperationCreatesPrivateFolder() {
        FileConversationCache cache(folder);
        // Loading from a folder that does not exist yet is no error: it gives an empty list and
        // leaves the folder behind, open to its owner only.
        QVERIFY(awaitTask(cache.loadConversations()).isEmpty());
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(mode(folder), 0700u);
        QVERIFY(FileConversationCache::defaultDirectory().endsWith(QStringLiteral("/conversations")));
    }

    // A stored file is exactly the golden form, and a golden file read and stored again is unchanged.
    void fileFormatMatchesGolden() {
        QDir().mkpath(folder);
        const QByteArray bytes = goldenFile("conversation.json");
        const QString id = parsedObject(bytes).value(QStringLiteral("id")).toString();
        // The file is named after the id inside it, the name that persist writes to as well.
        write(folder + u'/' + id + QStringLiteral(".json"), bytes);

        FileConversationCache cache(folder);
        const QList<Conversation> loaded = awaitTask(cache.loadConversations());
        QCOMPARE(loaded.size(), 1);
        // Without the golden file on disk, what is read next can only come from persist.
        QFile::remove(folder + u'/' + id + QStringLiteral(".json"));
        awaitTask(cache.persist(loaded.first()));
        const QString path = folder + u'/' + id + QStringLiteral(".json");
        const QByteArray stored = readAll(path);
        // Compares parsed objects, so key order and spacing do not matter here; the next check
        // covers the layout, with four spaces per level.
        QCOMPARE(parsedObject(stored), parsedObject(bytes));
        QVERIFY(stored.contains("\n    \"configuration\": {\n")); // pretty-printed
        QCOMPARE(mode(path), 0600u);
    }

    // Puts two good conversations, one with a loop, five damaged files and two files that are none
    // of the cache's business into one folder. Loading must return the first three, move the
    // damaged ones aside and leave the rest alone.
    void loadSkipsWhatIsNotAConversation() {
        QDir().mkpath(folder);
        FileConversationCache cache(folder);
        awaitTask(cache.persist(cachedConversation(QStringLiteral("older"), 10)));
        awaitTask(cache.persist(cachedConversation(QStringLiteral("newer"), 20)));
        // Holds a valid conversation, so only its suffix keeps it out: the match is
        // case-sensitive, and a loose one would put "newer" in the list twice.
        write(folder + QStringLiteral("/upper.JSON"), readAll(folder + QStringLiteral("/newer.json")));
        write(folder + QStringLiteral("/notes.txt"), "hello");
        write(folder + QStringLiteral("/broken.json"), "{ not json");
        write(folder + QStringLiteral("/empty.json"), "");
        QJsonObject rootless = parsedObject(goldenFile("conversation-minimal.json"));
        QJsonObject tree = rootless.value(QStringLiteral("tree")).toObject();
        // The tree stays well formed but names a root that its storage does not hold.
        tree.insert(QStringLiteral("root_node_id"), QStringLiteral("gone"));
        rootless.insert(QStringLiteral("tree"), tree);
        write(folder + QStringLiteral("/rootless.json"), QJsonDocument(rootless).toJson());
        // A loop through the root: it loads, and its walks end.
        QJsonObject cyclic = parsedObject(goldenFile("conversation.json"));
        cyclic.insert(QStringLiteral("id"), QStringLiteral("cyclic"));
        // The list runs from the latest modification date to the earliest: 20, 10, then 5, which
        // puts this one last.
        cyclic.insert(QStringLiteral("modification_date"), 5);
        // Without a stored leaf, the current leaf has to be found by walking the tree, which sends
        // the walk into the loop.
        cyclic.remove(QStringLiteral("current_leaf_node_id"));
        QJsonObject cyclicTree = cyclic.value(QStringLiteral("tree")).toObject();
        QJsonObject storage = cyclicTree.value(QStringLiteral("storage")).toObject();
        const QString rootId = cyclicTree.value(QStringLiteral("root_node_id")).toString();
        QJsonObject root = storage.value(rootId).toObject();
        // The root gets the reply as its parent, and below the reply gets the root as its child,
        // so both the way up and the way down run in a circle.
        root.insert(QStringLiteral("parent"), QStringLiteral("b7c1e2d0-reply"));
        storage.insert(rootId, root);
        QJsonObject reply = storage.value(QStringLiteral("b7c1e2d0-reply")).toObject();
        reply.insert(QStringLiteral("children"), QJsonArray{rootId});
        storage.insert(QStringLiteral("b7c1e2d0-reply"), reply);
        cyclicTree.insert(QStringLiteral("storage"), storage);
        cyclic.insert(QStringLiteral("tree"), cyclicTree);
        write(folder + QStringLiteral("/cyclic.json"), QJsonDocument(cyclic).toJson());

        // Nodes filed under another id than their own: a copy of the root, and the reply in place
        // of the user's message.
        const QJsonObject golden = parsedObject(goldenFile("conversation.json"));
        const QJsonObject goldenStorage =
            golden.value(QStringLiteral("tree")).toObject().value(QStringLiteral("storage")).toObject();
        // Returns the golden conversation with one storage entry replaced by the given node. The
        // key is one already in use, so the other entries stay as they were and the mismatch
        // between key and id is the only damage.
        const auto misfiled = [&](const QString &key, const QJsonObject &node) {
            QJsonObject edited = golden;
            QJsonObject editedTree = edited.value(QStringLiteral("tree")).toObject();
            QJsonObject editedStorage = goldenStorage;
            editedStorage.insert(key, node);
            editedTree.insert(QStringLiteral("storage"), editedStorage);
            edited.insert(QStringLiteral("tree"), editedTree);
            return QJsonDocument(edited).toJson();
        };
        QJsonObject copy = goldenStorage.value(rootId).toObject();
        // The copy keeps everything but its id, so the root is found under its key and then names
        // itself differently.
        copy.insert(QStringLiteral("id"), QStringLiteral("0A1B2C3D-4E5F-62901-873-A4B5C6D7E8F9"));
        write(folder + QStringLiteral("/misfiled-root.json"), misfiled(rootId, copy));
        write(folder + QStringLiteral("/misfiled-node.json"),
              misfiled(QStringLiteral("a1d0c6e2-user"),
                       goldenStorage.value(QStringLiteral("b7c1e2d0-reply")).toObject()));
        // The bytes are taken before loading, because loading moves these files; they are compared
        // with the moved copies afterwards.
        QMap<QString, QByteArray> damaged;
        for (const char *name :
             {"broken.json", "empty.json", "rootless.json", "misfiled-root.json", "misfiled-node.json"})
            damaged.insert(QString::fromLatin1(name), readAll(folder + u'/' + QString::fromLatin1(name)));

        const QList<Conversation> loaded = awaitTask(cache.loadConversations());
        QCOMPARE(conversationIds(loaded), (QStringList{"newer", "older", "cyclic"}));
        // Each damaged file is moved aside with its bytes; what is not a conversation file stays.
        for (auto it = damaged.cbegin(); it != damaged.cend(); ++it) {
            QVERIFY2(!QFile::exists(folder + u'/' + it.key()), qPrintable(it.key()));
            // The moved file keeps its full old name and gains a suffix that varies, hence the
            // wildcard. Exactly one match means that nothing was moved twice.
            const QStringList aside =
                QDir(folder).entryList({it.key() + QStringLiteral(".corrupt-*")}, QDir::Files);
            QCOMPARE(aside.size(), 1);
            QCOMPARE(readAll(folder + u'/' + aside.first()), it.value());
        }
        QVERIFY(QFile::exists(folder + QStringLiteral("/upper.JSON")));
        QVERIFY(QFile::exists(folder + QStringLiteral("/notes.txt")));
        // The next load finds only the conversations.
        QCOMPARE(conversationIds(awaitTask(cache.loadConversations())),
                 (QStringList{"newer", "older", "cyclic"}));
        // The link from a node back to its tree must be restored on loading; each node has to
        // point at the very tree that holds it.
        for (const Conversation &c : loaded) {
            for (const auto &n : c.tree()->storage())
                QCOMPARE(n->tree(), c.tree());
        }
        QCOMPARE(loaded.at(0).currentLeafNode()->id(), QStringLiteral("reply-node"));
        // Walked from the root, the loop ends where it meets a node already seen.
        QCOMPARE(ids(loaded.at(2).currentLeafNode()->collapseIntoList()),
                 (QStringList{"a1d0c6e2-user", "b7c1e2d0-reply", "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"}));
    }

    // A file without read permission (which stops every user but root) and one whose read fails
    // (memory that is not mapped at offset 0, for every user) are skipped, and still removed.
    void unreadableFilesAreSkippedAndStillDeleted() {
        QDir().mkpath(folder);
        FileConversationCache cache(folder);
        awaitTask(cache.persist(cachedConversation(QStringLiteral("good"), 1)));
        write(folder + QStringLiteral("/locked.json"), "{}");
        // Takes away every permission. Root can open the file all the same, but "{}" holds no
        // conversation, so the expected list is the same for every user.
        QFile::setPermissions(folder + QStringLiteral("/locked.json"), QFile::Permissions{});
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), folder + QStringLiteral("/failing.json")));
        QCOMPARE(conversationIds(awaitTask(cache.loadConversations())), (QStringList{"good"}));
        awaitTask(cache.deleteAll());
        // QDir::System adds broken links and special files to the listing, so a link left behind
        // would be seen too.
        QVERIFY(QDir(folder).entryList(QDir::Files | QDir::System).isEmpty());
    }

    // Ids that cannot be file names are never used as paths: nothing is written or removed outside.
    void hostileIdsTouchNothing_data() {
        QTest::addColumn<QString>("id");
        QTest::newRow("parent") << "../outside";
        QTest::newRow("slash") << "a/b";
        QTest::newRow("empty") << "";
        QTest::newRow("dot") << "a.b";
        // One character over the limit: 129 is refused here, while 128 is accepted in the checks
        // below.
        QTest::newRow("too long") << QString(129, u'a');
        // A pattern ending in $ can accept a trailing newline, so this id needs a row of its own.
        QTest::newRow("newline") << "a\n";
    }
    void hostileIdsTouchNothing() {
        QFETCH(QString, id);
        QVERIFY(!FileConversationCache::isSafeFileName(id));
        QDir().mkpath(folder);
        const QString outside = temp->filePath(QStringLiteral("outside.json"));
        // With the id "../outside", the path folder/../outside.json is exactly this file, so a
        // careless write or delete would change it.
        write(outside, "keep");
        FileConversationCache cache(folder);
        // A hostile id is passed over quietly: neither call throws, and the checks below show that
        // nothing was written.
        awaitTask(cache.persist(cachedConversation(id, 1)));
        awaitTask(cache.deleteConversation(cachedConversation(id, 1)));
        QCOMPARE(readAll(outside), QByteArray("keep"));
        QVERIFY(QDir(folder).entryList(QDir::Files).isEmpty());
        // The accepted side of the rule: the full length, a UUID with hyphens, and an underscore.
        QVERIFY(FileConversationCache::isSafeFileName(QString(128, u'a')));
        QVERIFY(
            FileConversationCache::isSafeFileName(QStringLiteral("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9")));
        QVERIFY(FileConversationCache::isSafeFileName(QStringLiteral("conv_id-1")));
    }

    void persistReplacesAndDeleteOfMissingFileSucceeds() {
        FileConversationCache cache(folder);
        Conversation c = cachedConversation(QStringLiteral("c1"), 1);
        awaitTask(cache.persist(c));
        c.title = QStringLiteral("later");
        awaitTask(cache.persist(c));
        // One file after two writes: the second replaced the first and no temporary file stayed
        // behind.
        QCOMPARE(QDir(folder).entryList(QDir::Files), (QStringList{"c1.json"}));
        QCOMPARE(awaitTask(cache.loadConversations()).first().title, std::optional<QString>("later"));

        awaitTask(cache.deleteConversation(c));
        QVERIFY(QDir(folder).entryList(QDir::Files).isEmpty());
        awaitTask(cache.deleteConversation(c)); // no file: nothing to do, no error
    }

    // Writes and deletes land in call order even when nobody waits in between.
    void operationsKeepCallOrder() {
        FileConversationCache cache(folder);
        Conversation c = cachedConversation(QStringLiteral("c1"), 1);
        // No task is awaited until all five calls are made. The title changes between the calls,
        // so the loaded title tells which write came last.
        auto first = cache.persist(c);
        c.title = QStringLiteral("second");
        auto second = cache.persist(c);
        auto removed = cache.deleteConversation(c);
        c.title = QStringLiteral("third");
        auto third = cache.persist(c);
        auto loaded = cache.loadConversations();
        awaitTask(std::move(first));
        awaitTask(std::move(second));
        awaitTask(std::move(removed));
        awaitTask(std::move(third));
        const QList<Conversation> result = awaitTask(std::move(loaded));
        // In call order the file is written twice, deleted and written again, leaving one
        // conversation titled "third". A delete that ran last would leave none, and a late second
        // write would leave "second".
        QCOMPARE(result.size(), 1);
        QCOMPARE(result.first().title, std::optional<QString>("third"));
    }

    // A conversation whose file was damaged is written afresh, and the damaged bytes stay aside.
    void aDamagedFileNeitherBlocksNorLosesTheNextWrite() {
        QDir().mkpath(folder);
        FileConversationCache cache(folder);
        // The closing brace is missing, as if the write had been cut short.
        write(folder + QStringLiteral("/good.json"), "{ \"id\": \"good\"");
        // This load moves the damaged file aside, which frees the name good.json for the write
        // that follows.
        QVERIFY(awaitTask(cache.loadConversations()).isEmpty());
        awaitTask(cache.persist(cachedConversation(QStringLiteral("good"), 1)));
        QCOMPARE(conversationIds(awaitTask(cache.loadConversations())), (QStringList{"good"}));
        const QStringList aside =
            QDir(folder).entryList({QStringLiteral("good.json.corrupt-*")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        // The later write and the second load left the moved copy untouched.
        QCOMPARE(readAll(folder + u'/' + aside.first()), QByteArray("{ \"id\": \"good\""));
    }

    void deleteAllRemovesEveryJsonFile() {
        QDir().mkpath(folder);
        FileConversationCache cache(folder);
        awaitTask(cache.persist(cachedConversation(QStringLiteral("good"), 1)));
        write(folder + QStringLiteral("/broken.json"), "{");
        // A conversation's file name with a further suffix, as an interrupted write may leave it;
        // deleteAll removes this as well as the finished files.
        write(folder + QStringLiteral("/good.json.Ab12Cd"), "half a write");
        write(folder + QStringLiteral("/old.json.corrupt-20261215T101500123Z"), "moved aside");
        write(folder + QStringLiteral("/notes.txt"), "mine");
        // Carries the same suffix as a damaged conversation, but the name before it does not end
        // in .json, so it is kept.
        write(folder + QStringLiteral("/notes.txt.corrupt-20261215T101500123Z"), "not a conversation's");
        awaitTask(cache.deleteAll());
        QCOMPARE(QDir(folder).entryList(QDir::Files),
                 (QStringList{"notes.txt", "notes.txt.corrupt-20261215T101500123Z"}));
    }

    void nonFolderAtCachePathFailsClearly() {
        write(folder, "a file where the folder belongs");
        FileConversationCache cache(folder);
        // The error comes out of every operation, so a caller can tell a blocked path from an
        // empty cache.
        QVERIFY_THROWS_EXCEPTION(NotAFolderError, awaitTask(cache.loadConversations()));
        QVERIFY_THROWS_EXCEPTION(NotAFolderError,
                                 awaitTask(cache.persist(cachedConversation(QStringLiteral("c"), 1))));
        QVERIFY_THROWS_EXCEPTION(
            NotAFolderError, awaitTask(cache.deleteConversation(cachedConversation(QStringLiteral("c"), 1))));
        QVERIFY_THROWS_EXCEPTION(NotAFolderError, awaitTask(cache.deleteAll()));
        // Not even deleteAll removes the file that stands in the way.
        QCOMPARE(readAll(folder), QByteArray("a file where the folder belongs"));
    }

    // A link where the folder belongs leads out of the app's folder: nothing there is read,
    // removed or given other permissions.
    void aLinkedCacheFolderIsNeverUsed() {
        const QString elsewhere = folder + QStringLiteral(".elsewhere");
        QVERIFY(QDir().mkpath(elsewhere));
        // Sets 0755, which differs from the 0700 the cache gives its own folder, so a permission
        // change made through the link would show in the last check.
        QVERIFY(QFile::setPermissions(elsewhere, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                     QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                     QFileDevice::ExeOther));
        // A valid conversation under its right name: nothing but the link stands between it and
        // being loaded.
        const QByteArray stored = API::apiEncoder.encode(cachedConversation(QStringLiteral("theirs"), 1));
        write(elsewhere + QStringLiteral("/theirs.json"), stored);
        QVERIFY(QFile::link(elsewhere, folder));
        FileConversationCache cache(folder);

        QVERIFY_THROWS_EXCEPTION(NotAFolderError, awaitTask(cache.loadConversations()));
        // The date is 2 here and 1 in the stored file, so a write through the link would change
        // the bytes compared below.
        QVERIFY_THROWS_EXCEPTION(NotAFolderError,
                                 awaitTask(cache.persist(cachedConversation(QStringLiteral("theirs"), 2))));
        QVERIFY_THROWS_EXCEPTION(NotAFolderError, awaitTask(cache.deleteConversation(
                                                      cachedConversation(QStringLiteral("theirs"), 1))));
        QVERIFY_THROWS_EXCEPTION(NotAFolderError, awaitTask(cache.deleteAll()));

        QCOMPARE(readAll(elsewhere + QStringLiteral("/theirs.json")), stored);
        QCOMPARE(mode(elsewhere), 0755u);
    }

    // The cache's folder lies in the app data folder: a link in place of that one leads out of the
    // app's folders just the same, so nothing is read or written through it.
    void aLinkedAppDataFolderIsNeverUsed() {
        const QString appData = Platform::appDataDirectory();
        // Whatever lies at the app data path is deleted to make room for the link, so that path
        // has to belong to the test run.
        QVERIFY(!QFileInfo::exists(appData) || QDir(appData).removeRecursively());
        // A link can only be made in a folder that exists, so the parent is created first.
        QVERIFY(QDir().mkpath(QFileInfo(appData).path()));
        const QString elsewhere = temp->filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(QFile::link(elsewhere, appData));
        // Built without a path, so the cache uses its default folder below the app data folder,
        // and the link is one level above the folder it opens.
        FileConversationCache cache;

        QVERIFY_THROWS_EXCEPTION(NotAFolderError,
                                 awaitTask(cache.persist(cachedConversation(QStringLiteral("c"), 1))));
        QVERIFY_THROWS_EXCEPTION(NotAFolderError, awaitTask(cache.loadConversations()));
        // The target stays empty, so not even the conversations folder was created through the
        // link.
        QVERIFY(QDir(elsewhere).isEmpty());
        // Removes the link and not its target, so later tests do not meet it at the app data path.
        QVERIFY(QFile::remove(appData));
    }

    // A conversation file that is a link is neither loaded from where it points nor written through.
    void linkedConversationFilesAreNotFollowed() {
        QVERIFY(QDir().mkpath(folder));
        // The target lies beside the cache folder, not in it, so a load can reach it only through
        // the link.
        const QString elsewhere = folder + QStringLiteral(".theirs.json");
        const QByteArray stored = API::apiEncoder.encode(cachedConversation(QStringLiteral("theirs"), 1));
        write(elsewhere, stored);
        QVERIFY(QFile::link(elsewhere, folder + QStringLiteral("/theirs.json")));
        FileConversationCache cache(folder);

        // Loading and writing differ here: a linked file is skipped without an error, while
        // persist reports one, since its conversation was not stored.
        QVERIFY(awaitTask(cache.loadConversations()).isEmpty());
        QVERIFY_THROWS_EXCEPTION(Platform::FileError,
                                 awaitTask(cache.persist(cachedConversation(QStringLiteral("theirs"), 2))));

        QCOMPARE(readAll(elsewhere), stored);
    }
};

// The .moc include that follows is needed because the class with Q_OBJECT is defined in this .cpp,
// and it has to come after the class.
VANTREL_TEST_CLASS(FileConversationCacheTest)
#include "FileConversationCacheTest.moc"
