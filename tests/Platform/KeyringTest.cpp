// The keychain store against a real Secret Service keyring. scripts/test runs it inside a private
// D-Bus session with a fresh, unlocked gnome-keyring; every run uses its own access group and
// removes what it wrote, so running it against a developer's own keyring leaves nothing behind.
#include "Platform/Storage/KeychainSecureStore.h"
#include "SecureStoreOutcome.h"
#include "Support/TestMain.h"

#include <QUuid>

using namespace Platform;
using TestSupport::awaitTask;
using TestSupport::failureOf;
using Code = SecureStoreError::Code;

class KeyringTest : public QObject {
    Q_OBJECT

    const QString group_ = "vantrel-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::vector<std::pair<QString, QString>> written_; // (service, key), removed in cleanup()

    KeychainSecureStore store(const QString &service = "auth") {
        return KeychainSecureStore(service, group_);
    }

    void write(KeychainSecureStore &store, const QString &key, const QByteArray &value) {
        written_.emplace_back(store.keychainService(), key);
        awaitTask(store.write(key, value));
    }

private slots:
    // Without a keyring every test below would fail for the wrong reason. In CI that is a broken
    // set-up and must fail; on a developer's machine without a keyring it is skipped.
    void initTestCase() {
        auto probe = store("probe");
        QString problem;
        try {
            write(probe, "probe", "probe");
            awaitTask(probe.read("probe"));
        } catch (const SecureStoreError &error) {
            problem = QString::fromUtf8(error.what());
        }
        if (problem.isEmpty())
            return;
        const QString message = "no usable keyring (run inside scripts/test's keyring phase): " + problem;
        if (qEnvironmentVariable("CI") == "true")
            QFAIL(qPrintable(message));
        QSKIP(qPrintable(message));
    }

    void cleanup() {
        for (const auto &[service, key] : std::exchange(written_, {})) {
            KeychainSecureStore owner(service);
            const auto failure = failureOf(owner.remove(key));
            if (failure && *failure != Code::notFound)
                qWarning("could not remove test item %s", qPrintable(key));
        }
    }

    void roundTrip_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("text") << QByteArray("refresh-token.abc");
        QTest::newRow("binary with NUL bytes") << QByteArray("\0a\0\xff\xfe\n\0", 7);
        QTest::newRow("empty") << QByteArray("");
        QByteArray large(16 * 1024, '\0');
        for (int i = 0; i < large.size(); ++i)
            large[i] = char(i * 7919 % 251);
        QTest::newRow("16 KiB") << large;
    }

    void roundTrip() {
        QFETCH(QByteArray, value);
        auto auth = store();
        write(auth, "token", value);
        QCOMPARE(awaitTask(auth.read("token")), value);
    }

    void overwriteReplaces() {
        auto auth = store();
        write(auth, "token", "first");
        write(auth, "token", QByteArray("second\0", 7));
        QCOMPARE(awaitTask(auth.read("token")), QByteArray("second\0", 7));
    }

    void removedItemIsNotFound() {
        auto auth = store();
        QCOMPARE(failureOf(auth.read("never-written")), Code::notFound);
        QCOMPARE(failureOf(auth.remove("never-written")), Code::notFound);

        write(auth, "token", "value");
        awaitTask(auth.remove("token"));
        QCOMPARE(failureOf(auth.read("token")), Code::notFound);
        QCOMPARE(failureOf(auth.remove("token")), Code::notFound);
    }

    // Operations called together, without waiting in between, land one by one in call order.
    void operationsRunInCallOrder() {
        auto auth = store();
        written_.emplace_back(auth.keychainService(), "token");
        auto first = auth.write("token", "first");
        auto second = auth.write("token", "second");
        auto read = auth.read("token");
        auto remove = auth.remove("token");
        auto readAfterRemove = auth.read("token");
        awaitTask(std::move(first));
        awaitTask(std::move(second));
        QCOMPARE(awaitTask(std::move(read)), QByteArray("second"));
        awaitTask(std::move(remove));
        QCOMPARE(failureOf(std::move(readAfterRemove)), Code::notFound);
    }

    // Items are kept apart by service and by access group, even under the same key.
    void servicesAndGroupsAreSeparate() {
        auto auth = store("auth");
        auto other = store("other");
        KeychainSecureStore otherGroup("auth", group_ + "-other");
        QCOMPARE(auth.keychainService(), group_ + "/auth");

        write(auth, "token", "auth");
        write(other, "token", "other");
        QCOMPARE(failureOf(otherGroup.read("token")), Code::notFound);
        write(otherGroup, "token", "other group");

        QCOMPARE(awaitTask(auth.read("token")), QByteArray("auth"));
        QCOMPARE(awaitTask(other.read("token")), QByteArray("other"));
        awaitTask(other.remove("token"));
        QCOMPARE(awaitTask(auth.read("token")), QByteArray("auth"));
        QCOMPARE(awaitTask(otherGroup.read("token")), QByteArray("other group"));
    }
};

VANTREL_TEST_CLASS(KeyringTest)
#include "KeyringTest.moc"
