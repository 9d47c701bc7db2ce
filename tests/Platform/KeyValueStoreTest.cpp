#include "Platform/Storage/AppFiles.h"
#include "Platform/Storage/KeyValueStore.h"
#include "Support/Await.h"
#include "Support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

using namespace Platform;
using TestSupport::awaitTask;

class KeyValueStoreTest : public QObject {
    Q_OBJECT

private slots:
    void valuesSurviveARestartInAPrivateFile() {
        QTemporaryDir dir;
        {
            KeyValueStore store("preferences", dir.path());
            store.setValue("theme", "dark");
            store.setValue("haptics", true);
            store.setValue("plugins", QJsonArray{"a", "b"});
            store.setValue("stamp", 1670346675.0);
            store.remove("haptics");
            awaitTask(store.flush());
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
        store.setValue("mixed", QJsonArray{"a", 1});
        QCOMPARE(store.boolValue("text"), std::optional<bool>());
        QCOMPARE(store.integerValue("text"), std::optional<qint64>());
        QCOMPARE(store.integerValue("fraction"), std::optional<qint64>());
        QCOMPARE(store.doubleValue("fraction"), std::optional<double>(1.5));
        QCOMPARE(store.stringListValue("mixed"), std::optional<QStringList>());
        QCOMPARE(store.stringValue("missing"), std::optional<QString>());
    }

    void aCorruptFileIsMovedAsideAndTheSuiteStartsEmpty() {
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath("flags.json");
        for (const QByteArray &damage : {QByteArray("{\"a\": tru"), QByteArray("[1, 2]")}) {
            QFile file(path);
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
            kept.remove();
            store.setValue("a", 1);
            awaitTask(store.flush());
            QCOMPARE(QJsonDocument::fromJson([&] {
                         QFile f(path);
                         f.open(QIODevice::ReadOnly);
                         return f.readAll();
                     }()).object().value("a").toInt(),
                     1);
        }
    }

    void lastWriteWinsOnDisk() {
        QTemporaryDir dir;
        {
            KeyValueStore store("order", dir.path());
            for (int i = 0; i < 200; ++i)
                store.setValue("n", i);
        }
        KeyValueStore reopened("order", dir.path());
        QCOMPARE(reopened.integerValue("n"), std::optional<qint64>(199));
    }

    void appDataFolderIsPrivate() {
        const QString folder = appDataDirectory();
        QVERIFY(folder.startsWith(QDir::homePath()));
        QCOMPARE(QFile::permissions(folder) & 0x0077, QFileDevice::Permissions());
    }
};

VANTREL_TEST_MAIN(KeyValueStoreTest)
#include "KeyValueStoreTest.moc"
