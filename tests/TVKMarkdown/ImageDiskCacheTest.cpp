// The images kept on disk: as private as every other file of the app, read only as plain files no
// larger than an image may be (never through a link), never made by a read, and never cut by a full
// disk.
#include "Support/Await.h"
#include "Support/FileSizeLimit.h"
#include "Support/TestMain.h"

#include "TVKMarkdown/Views/ImageDiskCache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace TVKMarkdown;
using TestSupport::awaitTask;

// Each test builds a cache on a folder inside a fresh temporary directory, writes or plants files
// there, and compares what the cache reads back with what lies on disk. A write hands back nothing
// to wait for, so an awaited read issued after it also serves as the sign that it has ended, both
// running in order on the cache's one thread. The helpers look at the disk directly, without going
// through the cache.
class ImageDiskCacheTest : public QObject {
    Q_OBJECT

    static constexpr qint64 totalBytes = 1024 * 1024;
    static constexpr qint64 imageBytes = 64 * 1024;
    const QUrl url{QStringLiteral("https://images.example/wide.png")};

    // The name the cache files an image under.
    static QString nameFor(const QUrl &image) {
        // 64 lowercase hex digits whatever the URL holds, so its slashes never reach the path.
        return QString::fromLatin1(
            QCryptographicHash::hash(image.toEncoded(), QCryptographicHash::Sha256).toHex());
    }
    static mode_t modeOf(const QString &path) {
        struct stat info {};
        // lstat describes a link itself, not its target. The mask drops the file type bits, and a
        // missing path gives 0, which matches neither mode expected below.
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
    }
    static void writeFile(const QString &path, const QByteArray &bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    std::optional<QTemporaryDir> dir;
    QString folder() const { return dir->filePath(QStringLiteral("images")); }
    // Hidden and system entries count too, so a leftover under a dotted name would show up in the
    // comparisons.
    QStringList files() const { return QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::System); }

private slots:
    // One test object serves all the tests: emplace destroys the previous directory, files
    // included, before making the next.
    void init() { dir.emplace(); }

    void keptPrivately() {
        ImageDiskCache cache(folder(), totalBytes, imageBytes);
        cache.write(url, "pixels");
        QCOMPARE(awaitTask(cache.read(url)), std::optional<QByteArray>("pixels"));
        QCOMPARE(modeOf(folder()), mode_t(0700));
        QCOMPARE(files(), QStringList{nameFor(url)});
        QCOMPARE(modeOf(QDir(folder()).filePath(nameFor(url))), mode_t(0600));
    }

    void readsOnlyWhatAnImageCanBe_data() {
        QTest::addColumn<QString>("placed");
        QTest::addColumn<bool>("read");
        QTest::newRow("as large as an image may be") << "file at cap" << true;
        QTest::newRow("larger than an image may be") << "file over cap" << false;
        QTest::newRow("a link to a file elsewhere") << "link" << false;
    }
    void readsOnlyWhatAnImageCanBe() {
        QFETCH(QString, placed);
        QFETCH(bool, read);
        QVERIFY(QDir().mkpath(folder()));
        const QString path = QDir(folder()).filePath(nameFor(url));
        const QByteArray bytes(imageBytes, 'x');
        if (placed == "link") {
            writeFile(dir->filePath("elsewhere"), bytes);
            // The target is exactly at the cap, so its size cannot be the reason for the refusal.
            QVERIFY(QFile::link(dir->filePath("elsewhere"), path));
        } else {
            // 65,536 bytes are still read; one more, 65,537, is refused.
            writeFile(path, placed == "file at cap" ? bytes : bytes + 'x');
        }
        ImageDiskCache cache(folder(), totalBytes, imageBytes);
        QCOMPARE(awaitTask(cache.read(url)).has_value(), read);
    }

    void aReadOfNothingKeptMakesNoFile() {
        const QUrl other(QStringLiteral("https://images.example/other.png"));
        ImageDiskCache cache(folder(), totalBytes, imageBytes);
        cache.write(other, "pixels");
        QCOMPARE(awaitTask(cache.read(url)), std::nullopt);
        QCOMPARE(files(), QStringList{nameFor(other)});
    }

    // A write that does not fit leaves the copy kept before, or none, never the part that fitted.
    void aFullDiskKeepsNoCutImage() {
        const QUrl other(QStringLiteral("https://images.example/other.png"));
        ImageDiskCache cache(folder(), totalBytes, imageBytes);
        cache.write(url, "earlier pixels");
        // Waits until the earlier copy is on disk, before the limit below applies.
        QVERIFY(awaitTask(cache.read(url)));
        {
            TestSupport::FileSizeLimit fullDisk(8);
            cache.write(url, QByteArray(5'000, 'x'));
            cache.write(other, QByteArray(5'000, 'x'));
            // Without this wait the limit could be lifted while the writes are still queued, and
            // they would then succeed.
            awaitTask(cache.read(other)); // after both writes, on the cache's one thread
        }
        QCOMPARE(awaitTask(cache.read(url)), std::optional<QByteArray>("earlier pixels"));
        QCOMPARE(awaitTask(cache.read(other)), std::nullopt);
        // Also shows that the failed writes left no partial file under another name.
        QCOMPARE(files(), QStringList{nameFor(url)});
    }
};

VANTREL_TEST_CLASS(ImageDiskCacheTest)
#include "ImageDiskCacheTest.moc"
