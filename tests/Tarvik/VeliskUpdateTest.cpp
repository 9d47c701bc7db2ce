// The voice hand-over file with real files: the record's form, where the file lies, and the
// observer following a file that a writer replaces atomically under the shared lock.
#include "Tarvik/VeliskUpdate.h"
#include "Platform/Storage/AppFiles.h"
#include "Support/Await.h"
#include "Support/Errors.h"
#include "Support/TestMain.h"
#include "Tarvik/XPCObserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>

using Tarvik::VeliskUpdate;

namespace {

using HandOverObserver = Tarvik::XPCObserver<VeliskUpdate>;

const VeliskUpdate lighthouse{Tarvik::Instant{724'000'000.5}, QStringLiteral("How tall is the lighthouse?")};

// As the other process writes: under the lock, to a temporary file renamed over the old one.
void writeHandOver(const QString &path, const QByteArray &bytes) {
    QLockFile lock(Tarvik::lockPath(path));
    QVERIFY(lock.lock());
    QSaveFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    QVERIFY(file.commit());
}

} // namespace

class VeliskUpdateTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString path_;
    std::unique_ptr<HandOverObserver> observer_;
    std::optional<VeliskUpdate> item() const { return observer_->item().get(); }
    bool access() const { return observer_->isOpenAccessGranted().get(); }
    void observe() {
        observer_ =
            std::make_unique<HandOverObserver>(path_, &VeliskUpdate::fromJson, VeliskUpdate::maxFileSize);
    }

private slots:
    void init() {
        QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("za3dad")));
        path_ = dir_.filePath(QStringLiteral("za3dad/velisk_xpc.json"));
        QFile::remove(path_);
    }
    void cleanup() { observer_.reset(); }

    void theRecordsForm_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("both") << QByteArray(
                                     "{\"timestamp\":724000000.5,\"result\":\"How tall is the lighthouse?\"}")
                              << true;
        QTest::newRow("any order, extra members")
            << QByteArray("{\"source\":\"watch\",\"result\":\"How tall is the "
                          "lighthouse?\",\"timestamp\":724000000.5}")
            << true;
        QTest::newRow("ISO time") << QByteArray("{\"timestamp\":\"2023-12-10T15:33:20Z\",\"result\":\"x\"}")
                                  << false;
        QTest::newRow("no result") << QByteArray("{\"timestamp\":724000000.5}") << false;
        QTest::newRow("result a number") << QByteArray("{\"timestamp\":1,\"result\":7}") << false;
        QTest::newRow("an array") << QByteArray("[{\"timestamp\":1,\"result\":\"x\"}]") << false;
        QTest::newRow("truncated") << QByteArray("{\"timestamp\":1,\"res") << false;
    }
    void theRecordsForm() {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        const auto decoded = VeliskUpdate::fromJson(json);
        QCOMPARE(decoded.has_value(), decodes);
        if (decodes)
            QCOMPARE(*decoded, lighthouse);
    }

    void encodingPutsTheTimeFirstAndDecodesBack() {
        const QByteArray json = lighthouse.toJson();
        QVERIFY2(json.startsWith("{\"timestamp\":724000000.5,\"result\":"), json.constData());
        QCOMPARE(VeliskUpdate::fromJson(json), lighthouse);
        const VeliskUpdate quoted{Tarvik::Instant{0}, QStringLiteral("She said \"stop\"\n")};
        QCOMPARE(VeliskUpdate::fromJson(quoted.toJson()), quoted);
    }

    void theFileLiesInAPrivateFolder() {
        const QString own = VeliskUpdate::XPCURL(std::nullopt);
        QCOMPARE(own, Platform::appDataDirectory() + QStringLiteral("/za3dad/velisk_xpc.json"));
        const QString grouped = VeliskUpdate::XPCURL(QStringLiteral("group.dictation"));
        QVERIFY(grouped.endsWith(QStringLiteral("/AppGroups/group.dictation/za3dad/velisk_xpc.json")));
        QCOMPARE(QFileInfo(QFileInfo(grouped).absolutePath()).permissions() & 0x0077,
                 QFileDevice::Permissions{});
        QVERIFY(TestSupport::failureOf([] { VeliskUpdate::XPCURL(QStringLiteral("../elsewhere")); }));
    }

    // A record already there is not read; a valid write publishes it with access; malformed content
    // keeps access and clears the item; a missing file withdraws access and keeps the item.
    void theObserverFollowsEachChange() {
        writeHandOver(path_, lighthouse.toJson());
        observe();
        // A read at the start would come back on a posted turn or from the worker pool.
        TestSupport::drainEvents();
        QVERIFY(!item());
        QVERIFY(!access());

        const VeliskUpdate later{Tarvik::Instant{724'000'100}, QStringLiteral("And the oldest one?")};
        writeHandOver(path_, later.toJson());
        QTRY_COMPARE_WITH_TIMEOUT(item(), std::optional(later), TestSupport::eventWaitMs);
        QVERIFY(access());

        // Replaced atomically again: the watch follows the new file.
        writeHandOver(path_, lighthouse.toJson());
        QTRY_COMPARE_WITH_TIMEOUT(item(), std::optional(lighthouse), TestSupport::eventWaitMs);

        writeHandOver(path_, "{\"timestamp\":");
        QTRY_VERIFY_WITH_TIMEOUT(!item(), TestSupport::eventWaitMs);
        QVERIFY(access());

        writeHandOver(path_, lighthouse.toJson());
        QTRY_COMPARE_WITH_TIMEOUT(item(), std::optional(lighthouse), TestSupport::eventWaitMs);
        QVERIFY(QFile::remove(path_));
        QTRY_VERIFY_WITH_TIMEOUT(!access(), TestSupport::eventWaitMs);
        QCOMPARE(item(), std::optional(lighthouse));

        // A file that appears again is followed again.
        writeHandOver(path_, later.toJson());
        QTRY_COMPARE_WITH_TIMEOUT(item(), std::optional(later), TestSupport::eventWaitMs);
        QVERIFY(access());
    }

    // Another process's file is bounded input: too large or a link is not read.
    void anOversizedFileOrALinkIsRefused() {
        observe();
        writeHandOver(path_, lighthouse.toJson());
        QTRY_VERIFY_WITH_TIMEOUT(access(), TestSupport::eventWaitMs);
        QByteArray large = lighthouse.toJson();
        large.insert(large.size() - 1, ",\"padding\":\"" + QByteArray(VeliskUpdate::maxFileSize, 'x') + "\"");
        writeHandOver(path_, large);
        QTRY_VERIFY_WITH_TIMEOUT(!access(), TestSupport::eventWaitMs);
        QCOMPARE(item(), std::optional(lighthouse));

        writeHandOver(path_, lighthouse.toJson());
        QTRY_VERIFY_WITH_TIMEOUT(access(), TestSupport::eventWaitMs);
        const QString elsewhere = dir_.filePath(QStringLiteral("elsewhere.json"));
        QFile outside(elsewhere);
        QVERIFY(outside.open(QIODevice::WriteOnly));
        outside.write(VeliskUpdate{Tarvik::Instant{1}, QStringLiteral("planted")}.toJson());
        outside.close();
        QVERIFY(QFile::remove(path_));
        QVERIFY(QFile::link(elsewhere, path_));
        QTRY_VERIFY_WITH_TIMEOUT(!access(), TestSupport::eventWaitMs);
        QCOMPARE(item(), std::optional(lighthouse));
    }

    // The reader holds the writer's lock: while the writer has it nothing is read, and the change
    // is read once it lets go.
    void readsTakeTheLock() {
        observe();
        QLockFile writer(Tarvik::lockPath(path_));
        QVERIFY(writer.lock());
        QSaveFile file(path_);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(lighthouse.toJson());
        QVERIFY(file.commit());
        // The change reaches the watch as a file-system notice, and a read that waits for the lock
        // shows nothing: a real while passes for the notice to come and the read to be tried.
        QTest::qWait(100);
        QVERIFY(!item());
        QVERIFY(!access());
        writer.unlock();
        QTRY_COMPARE_WITH_TIMEOUT(item(), std::optional(lighthouse), TestSupport::eventWaitMs);
        QVERIFY(access());
    }
};

VANTREL_TEST_CLASS(VeliskUpdateTest)
#include "VeliskUpdateTest.moc"
