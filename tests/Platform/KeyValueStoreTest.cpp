/*
 * Tests a key-value store that keeps a suite of settings as one JSON file in a given folder. The
 * tests put the folder or the file into a chosen state, open a store on it, change values, wait
 * for flush() and then look at the disk, the values in memory and the errors logged. Most of what
 * they pin down is failure: a file or folder that cannot be used stays as it was, while the store
 * goes on answering from memory. Error counts depend on order, since a PlatformErrors must exist
 * before the step that is expected to log.
 */
#include "Platform/Storage/KeyValueStore.h"
#include "Platform/Storage/AppFiles.h"
#include "Support/Await.h"
#include "Support/FileSizeLimit.h"
#include "Support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMutex>
#include <QTemporaryDir>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace Platform;
using TestSupport::awaitTask;

// Lets a test data column hold a function, so that a row can carry its own set-up step.
Q_DECLARE_METATYPE(std::function<void(const QString &)>)

namespace {

// What the platform logs at error level while it exists, from any thread.
class PlatformErrors {
public:
    // The pointer is set before the handler is installed, because another thread may log at once
    // and record() dereferences it without a check. The destructor goes the other way round for
    // the same reason.
    PlatformErrors() {
        current = this;
        previous_ = qInstallMessageHandler(&record);
    }
    ~PlatformErrors() {
        qInstallMessageHandler(previous_);
        current = nullptr;
    }
    QStringList messages() const {
        QMutexLocker lock(&mutex_);
        return messages_;
    }

private:
    // Static because Qt takes a plain function pointer; it finds its object through current. Every
    // message still goes on to the previous handler, after the lock is released, so capturing
    // hides nothing from the test's output.
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &text) {
        if (type == QtCriticalMsg && qstrcmp(context.category, "vantrel.platform") == 0) {
            QMutexLocker lock(&current->mutex_);
            current->messages_.append(text);
        }
        current->previous_(type, context, text);
    }

    // One slot for the whole process, so two of these objects must not overlap: the end of the
    // inner one would leave current null.
    static inline PlatformErrors *current = nullptr;
    QtMessageHandler previous_ = nullptr;
    mutable QMutex mutex_;
    QStringList messages_;
};

// Root reads every file whatever its mode. Without its two file-access overrides on this thread
// (the one that opens the store) the mode holds for root too; other threads keep them.
class WithoutReadOverride {
public:
    WithoutReadOverride() {
        // For a user other than root the mode already holds, so nothing is changed and reduced_
        // stays false, which makes the destructor do nothing.
        if (::geteuid() != 0 || ::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        // Only the effective set shrinks. The permitted set keeps both capabilities, which is what
        // allows the destructor to raise them again. Their numbers are 1 and 2, so both bits lie
        // in the first 32-bit word and the second word passes through unchanged.
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        reduced_ = ::syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~WithoutReadOverride() {
        if (reduced_)
            ::syscall(SYS_capset, &header_, saved_);
    }

private:
    // Process id 0 means the calling thread, so the object must be destroyed on the thread that
    // made it. Version 3 of this interface carries 64 capability bits in two structs, hence the
    // arrays of two.
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool reduced_ = false;
};

// Tries the open itself instead of reading the mode, so the answer includes whatever capabilities
// the thread holds at that moment.
bool opensFolder(const QString &path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
    return fd >= 0;
}

// A file that cannot be opened gives the same empty result as an empty file; comparing with
// non-empty expected bytes therefore fails in both cases.
QByteArray contentOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed check in here returns from this helper only. The test is marked as failed, but its
// caller runs on.
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The tests that place this then set theme to "light", so a store that wrote over the file would
// show in the comparison.
const QByteArray storedValues = R"({"theme": "dark"})";

} // namespace

class KeyValueStoreTest : public QObject {
    Q_OBJECT

private slots:
    void valuesSurviveARestartInAPrivateFile() {
        QTemporaryDir dir;
        {
            // The inner scope ends this store before the next one opens the same file, so the
            // values below come from disk.
            KeyValueStore store("preferences", dir.path());
            store.setValue("theme", "dark");
            store.setValue("haptics", true);
            store.setValue("plugins", QJsonArray{"a", "b"});
            // Stored as a double, yet read back below as an integer, since it has no fraction and
            // fits in 64 bits.
            store.setValue("stamp", 1670346675.0);
            store.remove("haptics");
            awaitTask(store.flush());
            // In Qt's permission flags these bits are read, write and execute for group and
            // others; none may be set.
            QCOMPARE(QFile::permissions(store.filePath()) & 0x0077, QFileDevice::Permissions());
        }
        KeyValueStore reopened("preferences", dir.path());
        QCOMPARE(reopened.stringValue("theme"), std::optional<QString>("dark"));
        QCOMPARE(reopened.contains("haptics"), false);
        QCOMPARE(reopened.stringListValue("plugins"), std::optional<QStringList>(QStringList{"a", "b"}));
        QCOMPARE(reopened.integerValue("stamp"), std::optional<qint64>(1670346675));
    }

    void typedReadsOfAnotherTypeGiveNothing() {
        QTemporaryDir dir;
        KeyValueStore store("suite", dir.path());
        store.setValue("text", "1");
        store.setValue("fraction", 1.5);
        // Far beyond the range of qint64, which ends near 9.2e18, so the integer read must give
        // nothing instead of a clamped or wrapped number.
        store.setValue("huge", 1e300);
        // One element that is not a string voids the whole list; the read does not return just the
        // "a".
        store.setValue("mixed", QJsonArray{"a", 1});
        QCOMPARE(store.boolValue("text"), std::optional<bool>());
        QCOMPARE(store.integerValue("text"), std::optional<qint64>());
        QCOMPARE(store.integerValue("fraction"), std::optional<qint64>());
        QCOMPARE(store.integerValue("huge"), std::optional<qint64>());
        QCOMPARE(store.doubleValue("fraction"), std::optional<double>(1.5));
        QCOMPARE(store.stringListValue("mixed"), std::optional<QStringList>());
        QCOMPARE(store.stringValue("missing"), std::optional<QString>());
    }

    // A file that does not parse, or one larger than any suite (valid or not: reading it would take
    // seconds and hundreds of MB), is kept aside, never loaded and never written over.
    void aCorruptFileIsMovedAsideAndTheSuiteStartsEmpty() {
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath("flags.json");
        // The text around the filler is 7 bytes before and 2 after, so cap - 8 filler bytes make
        // cap + 1 in total: valid JSON, refused for its size alone.
        const QByteArray overCap = "{\"a\": \"" + QByteArray(FileCap::settingsSuite - 8, 'x') + "\"}";
        QCOMPARE(overCap.size(), FileCap::settingsSuite + 1);
        // Cut-off JSON, valid JSON whose root is not an object, and a file one byte too large.
        for (const QByteArray &damage : {QByteArray("{\"a\": tru"), QByteArray("[1, 2]"), overCap}) {
            QFile file(path);
            // From the second round on, the path holds the suite that the previous round's store
            // wrote, so it has to be truncated.
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(damage);
            file.close();
            KeyValueStore store("flags", dir.path());
            QVERIFY(store.keys().isEmpty());
            const QStringList aside = QDir(dir.path()).entryList({"flags.json.corrupt-*"});
            QVERIFY(!aside.isEmpty());
            QFile kept(QDir(dir.path()).filePath(aside.last()));
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), damage);
            // Removed so that the next round finds only its own copy under the pattern.
            kept.remove();
            store.setValue("a", 1);
            awaitTask(store.flush());
            QCOMPARE(QJsonDocument::fromJson([&] {
                         QFile f(path);
                         f.open(QIODevice::ReadOnly);
                         return f.readAll();
                     }())
                         .object()
                         .value("a")
                         .toInt(),
                     1);
        }
    }

    void aSuiteAsLargeAsItsCapLoads() {
        QTemporaryDir dir;
        // The same 9 bytes of framing with cap - 9 of filler give exactly the cap, the largest
        // size that must still load.
        const QByteArray atCap = "{\"a\": \"" + QByteArray(FileCap::settingsSuite - 9, 'x') + "\"}";
        writeFile(QDir(dir.path()).filePath("flags.json"), atCap);
        KeyValueStore store("flags", dir.path());
        QCOMPARE(store.stringValue("a")->size(), FileCap::settingsSuite - 9);
    }

    void lastWriteWinsOnDisk() {
        QTemporaryDir dir;
        {
            // There is no flush() here: the reopened store finds 199 only if the last of the 200
            // changes is on disk once this store is gone.
            KeyValueStore store("order", dir.path());
            for (int i = 0; i < 200; ++i)
                store.setValue("n", i);
        }
        KeyValueStore reopened("order", dir.path());
        QCOMPARE(reopened.integerValue("n"), std::optional<qint64>(199));
    }

    // Whatever stands at the suite's path and cannot be read may hold the user's values: it stays as
    // it is, the error is logged once, and this run's changes live in memory.
    void aSuiteThatCannotBeReadIsNeverReplaced_data() {
        QTest::addColumn<std::function<void(const QString &)>>("place");
        QTest::addColumn<QString>("kept"); // the path whose content must stay storedValues
        // Wrapped in std::function because a row's value must have exactly the column's type; a
        // bare lambda has a type of its own.
        QTest::newRow("no read permission") << std::function([](const QString &path) {
            writeFile(path, storedValues);
            // The owner may still write, so a store that skipped the failed read and simply saved
            // would destroy the values.
            QFile::setPermissions(path, QFileDevice::WriteOwner);
        }) << QString();
        QTest::newRow("a link to a file elsewhere") << std::function([](const QString &path) {
            writeFile(path + ".elsewhere", storedValues);
            QVERIFY(QFile::link(path + ".elsewhere", path));
        }) << QStringLiteral(".elsewhere");
        QTest::newRow("a folder") << std::function([](const QString &path) { QVERIFY(QDir().mkdir(path)); })
                                  << QString();
    }

    void aSuiteThatCannotBeReadIsNeverReplaced() {
        QFETCH(std::function<void(const QString &)>, place);
        QFETCH(QString, kept);
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath("standard.json");
        place(path);
        PlatformErrors errors;
        // Optional so that the store can be opened inside the scope with reduced capabilities and
        // used after it.
        std::optional<KeyValueStore> store;
        {
            WithoutReadOverride unprivileged;
            // Concerns the row without read permission only; the folder and the link are excluded
            // because they are readable by design. If the file still opens, for example on a file
            // system that ignores modes, the row would prove nothing.
            if (QFileInfo(path).isFile() && !QFileInfo(path).isSymLink() &&
                QFile(path).open(QIODevice::ReadOnly))
                QSKIP("this process reads files whatever their mode");
            store.emplace("standard", dir.path());
        }
        store->setValue("theme", "light");
        store->setValue("haptics", true);
        awaitTask(store->flush());

        if (QFileInfo(path).isDir()) {
            QVERIFY(QDir(path).isEmpty());
        } else {
            // Gives the test itself read access again, after the store has finished. For a link
            // this changes the target's mode.
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            // An empty suffix means the path itself; ".elsewhere" means the file that the link
            // points to.
            QCOMPARE(contentOf(path + kept), storedValues);
            // Saving by renaming a new file into place would turn the link into a plain file and
            // leave the target intact, so the target's content alone is not enough to check.
            QCOMPARE(QFileInfo(path).isSymLink(), !kept.isEmpty());
        }
        QCOMPARE(store->stringValue("theme"), std::optional<QString>("light"));
        // Opening, two changes and a flush together log one error, not one for each step.
        QCOMPARE(errors.messages().size(), 1);
        QVERIFY2(errors.messages().first().contains("standard"), qPrintable(errors.messages().first()));
    }

    // A folder that cannot be used (a link, a file, no permission) may lead elsewhere or hold the
    // user's values: the suite opens all the same, nothing there is read, made or written, the error
    // is logged once with the folder and why, and this run's changes live in memory.
    void aFolderThatCannotBeUsedKeepsChangesInMemory_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why");
        QTest::newRow("a link to a folder elsewhere") << "link"
                                                      << "a file or a link stands there";
        QTest::newRow("a file") << "file"
                                << "a file or a link stands there";
        QTest::newRow("mode 000") << "locked"
                                  << "Permission denied";
    }
    void aFolderThatCannotBeUsedKeepsChangesInMemory() {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        QTemporaryDir dir;
        const QString folder = QDir(dir.path()).filePath("Vantrel");
        const QString elsewhere = QDir(dir.path()).filePath("elsewhere");
        QVERIFY(QDir().mkpath(elsewhere));
        // Present in every row, though only the link leads here. Through the link a store could
        // load theme, which the check for empty keys would catch.
        writeFile(QDir(elsewhere).filePath("standard.json"), storedValues);
        if (kind == "link") {
            QVERIFY(QFile::link(elsewhere, folder));
        } else if (kind == "file") {
            writeFile(folder, storedValues);
        } else {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions()));
        }
        PlatformErrors errors;
        std::optional<KeyValueStore> store;
        {
            WithoutReadOverride unprivileged;
            // Asked with the capabilities already reduced, just as the store will find the folder.
            if (kind == "locked" && opensFolder(folder))
                QSKIP("this process opens folders whatever their mode");
            store.emplace("standard", folder);
        }
        QVERIFY(store->keys().isEmpty());
        store->setValue("theme", "light");
        awaitTask(store->flush());

        QCOMPARE(store->stringValue("theme"), std::optional<QString>("light"));
        QCOMPARE(contentOf(QDir(elsewhere).filePath("standard.json")), storedValues);
        // Catches an extra file written through the link, even if standard.json itself is
        // unchanged.
        QCOMPARE(QDir(elsewhere).entryList(QDir::Files), QStringList{"standard.json"});
        if (kind == "file")
            QCOMPARE(contentOf(folder), storedValues);
        if (kind == "locked") {
            struct stat info {};
            // stat() needs access to the parent folder only, so it works on mode 000. The mode is
            // compared before the test changes it, to show that the store did not loosen it to get
            // in.
            QCOMPARE(::stat(QFile::encodeName(folder).constData(), &info), 0);
            QCOMPARE(info.st_mode & 07777, 0u);
            QFile::setPermissions(folder,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            QVERIFY(QDir(folder).isEmpty());
        }
        QCOMPARE(errors.messages().size(), 1);
        const QString message = errors.messages().first();
        QVERIFY2(message.contains("standard") && message.contains(folder) && message.contains(why),
                 qPrintable(message));
    }

    // A write that fails (here a folder appeared where the file goes) fails every later one too;
    // one error says so, and once writing works again the file holds every change.
    void failingWritesAreReportedOnce() {
        QTemporaryDir dir;
        KeyValueStore store("flags", dir.path());
        PlatformErrors errors;
        // Made after the store opened on a free path, so the store expects to be able to write; a
        // folder that is there from the start is the case of an earlier test.
        QVERIFY(QDir().mkdir(store.filePath()));
        for (int i = 0; i < 3; ++i)
            store.setValue(QString("n%1").arg(i), i);
        awaitTask(store.flush());
        QCOMPARE(errors.messages().size(), 1);
        QVERIFY2(errors.messages().first().contains("flags"), qPrintable(errors.messages().first()));

        // rmdir() succeeds only on an empty folder, so this also shows that the failed writes left
        // nothing inside.
        QVERIFY(QDir().rmdir(store.filePath()));
        store.setValue("n3", 3);
        awaitTask(store.flush());
        // The four are n0 to n3: a single successful write also brings the three changes whose own
        // writes failed.
        QCOMPARE(QJsonDocument::fromJson(contentOf(store.filePath())).object().size(), 4);
        QCOMPARE(errors.messages().size(), 1);
    }

    // A full disk fails the write, which is logged; the suite on disk keeps every value it had, so
    // the next start reads the user's choices, not the defaults.
    void aFullDiskKeepsTheStoredSuite() {
        QTemporaryDir dir;
        std::optional<KeyValueStore> store;
        store.emplace("standard", dir.path());
        store->setValue("historyEnabled", false);
        store->setValue("seenDisclosures", QJsonArray{"voice"});
        awaitTask(store->flush());
        const QByteArray stored = contentOf(store->filePath());
        PlatformErrors errors;
        {
            // The suite with one more value is longer than the stored one, so half the stored size
            // cannot hold it. The flush is awaited inside the scope, while the limit is in force.
            TestSupport::FileSizeLimit fullDisk(stored.size() / 2);
            store->setValue("microphone", "granted");
            awaitTask(store->flush());
        }
        QCOMPARE(errors.messages().size(), 1);
        QVERIFY2(errors.messages().first().contains("standard"), qPrintable(errors.messages().first()));
        QCOMPARE(contentOf(store->filePath()), stored);
        // Hidden files are listed too, so a partly written temporary file left behind would fail
        // this.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"standard.json"});

        // Closes the first store before a second one opens the same file.
        store.reset();
        KeyValueStore reopened("standard", dir.path());
        QCOMPARE(reopened.boolValue("historyEnabled"), std::optional<bool>(false));
        QCOMPARE(reopened.stringListValue("seenDisclosures"),
                 std::optional<QStringList>(QStringList{"voice"}));
    }

    void appDataFolderIsPrivate() {
        const QString folder = appDataDirectory();
        QVERIFY(folder.startsWith(QDir::homePath()));
        QCOMPARE(QFile::permissions(folder) & 0x0077, QFileDevice::Permissions());
    }
};

VANTREL_TEST_CLASS(KeyValueStoreTest)
#include "KeyValueStoreTest.moc"
