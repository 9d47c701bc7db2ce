// Replacing an app file on a disk that fills up on the way: the write fails, and the file keeps its
// old content, mode and nothing beside it, however far the new content got.
#include "Platform/Storage/AppFiles.h"
#include "Support/FileSizeLimit.h"
#include "Support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Platform;

class AppFilesTest : public QObject {
    Q_OBJECT

    static QByteArray contentOf(const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    // The room left decides where the new content stops: before its first byte, within a write
    // buffer, or past one.
    void aFullDiskKeepsTheOldFile_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("room");
        QTest::newRow("no room at all") << 100 << 0;
        QTest::newRow("cut within a buffer") << 5'000 << 4'096;
        QTest::newRow("cut past a buffer") << 20'000 << 16'384;
    }
    void aFullDiskKeepsTheOldFile() {
        QFETCH(int, size);
        QFETCH(int, room);
        QTemporaryDir dir;
        const QString path = dir.filePath("standard.json");
        const QByteArray old = R"({"historyEnabled": false})";
        writeFileAtomically(path, old);
        {
            const TestSupport::FileSizeLimit fullDisk(room);
            QVERIFY_THROWS_EXCEPTION(FileError, writeFileAtomically(path, QByteArray(size, 'x')));
        }
        QCOMPARE(contentOf(path), old);
        QCOMPARE(QFile::permissions(path) & 0x0077, QFileDevice::Permissions());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"standard.json"});

        // Once there is room again the same write goes through.
        writeFileAtomically(path, QByteArray(size, 'x'));
        QCOMPARE(contentOf(path), QByteArray(size, 'x'));
    }
};

VANTREL_TEST_CLASS(AppFilesTest)
#include "AppFilesTest.moc"
