/*
 * Checks how the device id is found, created and kept. A start reads the keychain item device_id
 * and uses what it finds; if there is none, it makes an upper-case UUID and saves it. Restarts are
 * played by loading again over the same in-memory store, and failures are injected into its reads
 * and writes to show that the process still gets an id and that a stored one is not overwritten.
 * The process-wide instance is tested as well: setShared has to come before shared.
 */
#include "Auth/SharedDeviceConfig.h"
#include "Platform/Storage/InMemorySecureStore.h"
#include "Platform/Storage/KeychainSecureStore.h"
#include "Support/Await.h"
#include "Support/DeathTest.h"
#include "Support/RecordingLogger.h"
#include "Support/TestMain.h"

#include <QRegularExpression>

using Auth::SharedDeviceConfig;
using Platform::InMemorySecureStore;
using Code = Platform::SecureStoreError::Code;
using Operation = Platform::SecureStoreError::Operation;
using TestSupport::awaitTask;

// Run by name in a child process, because calling shared with no instance set is expected to end
// the process.
VANTREL_DEATH_SCENARIO(sharedBeforeLoad) {
    SharedDeviceConfig::shared();
}

namespace {

using TestSupport::RecordingLogger;

// Accepts upper-case hex digits in groups of 8, 4, 4, 4 and 12 without braces. The version and
// variant digits are not checked.
bool isUpperCaseUuid(const QString &id) {
    static const QRegularExpression form("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    return form.match(id).hasMatch();
}

// A start of the app: a new instance over the keychain that outlives it, logging to logger if given.
QString start(const std::shared_ptr<InMemorySecureStore> &keychain,
              const std::shared_ptr<RecordingLogger> &logger = nullptr) {
    auto task = logger ? SharedDeviceConfig::load(keychain, Logging::Log(logger))
                       : SharedDeviceConfig::load(keychain);
    // Nothing here keeps the loaded instance, so a later start has to find the id in the keychain.
    return awaitTask(std::move(task))->deviceId();
}

} // namespace

class SharedDeviceConfigTest : public QObject {
    Q_OBJECT

private slots:
    void isCreatedOnceAndKeptAcrossRestarts() {
        auto keychain = std::make_shared<InMemorySecureStore>();
        auto logger = std::make_shared<RecordingLogger>();
        const QString first = start(keychain, logger);
        QVERIFY2(isUpperCaseUuid(first), qPrintable(first));
        // Creating the id logs one line that names it. The second start below only reads, so it
        // must log nothing.
        QCOMPARE(logger->calls().size(), 1);
        QCOMPARE(logger->calls()[0].level, QStringLiteral("info"));
        QCOMPARE(logger->calls()[0].message, "Saving device id " + first);
        QCOMPARE(keychain->item("device_id"), std::optional(first.toUtf8()));
        // Cleared so that the next count covers the second start alone.
        logger->clear();
        QCOMPARE(start(keychain, logger), first);
        QCOMPARE(logger->calls().size(), 0);
        QCOMPARE(start(keychain), first);
        QCOMPARE(keychain->item("device_id"), std::optional(first.toUtf8()));
    }

    void aStoredIdIsUsedWhateverItsForm() {
        auto keychain = std::make_shared<InMemorySecureStore>();
        // The space and the non-ASCII letter show that a stored id is neither validated nor
        // changed, only decoded from UTF-8. Replacing ids of another form would give existing
        // devices a new identity.
        keychain->setItem("device_id", QStringLiteral("legacy-id ä").toUtf8());
        QCOMPARE(start(keychain), QStringLiteral("legacy-id ä"));
    }

    void anEmptyItemIsReplacedByANewId() {
        auto keychain = std::make_shared<InMemorySecureStore>();
        // An item that exists but is empty counts as no id, and the new id is written over it.
        keychain->setItem("device_id", QByteArray());
        const QString id = start(keychain);
        QVERIFY(isUpperCaseUuid(id));
        QCOMPARE(keychain->item("device_id"), std::optional(id.toUtf8()));
    }

    // A locked or absent keyring must not cost the device its identity: the process gets an id of
    // its own, nothing is written, and the next start finds the stable id again.
    void aFailedReadKeepsTheStoredId_data() {
        // The rows differ only in the error code of the store, and the outcome must be the same
        // for each.
        QTest::addColumn<Code>("code");
        QTest::newRow("access denied") << Code::accessDenied;
        QTest::newRow("unavailable") << Code::unavailable;
        QTest::newRow("other") << Code::other;
    }
    void aFailedReadKeepsTheStoredId() {
        QFETCH(Code, code);
        auto keychain = std::make_shared<InMemorySecureStore>();
        const QString stable = start(keychain);

        // Only the next read fails, so the last start over this keychain reads normally and finds
        // the stable id again.
        keychain->failNext(Operation::read, code);
        auto logger = std::make_shared<RecordingLogger>();
        const QString temporary = start(keychain, logger);
        QVERIFY(isUpperCaseUuid(temporary));
        QVERIFY(temporary != stable);
        // A single record, the error: a start that saves also logs that it is saving, so a second
        // line would point to an attempted write.
        QCOMPARE(logger->calls().size(), 1);
        QCOMPARE(logger->calls()[0].level, QStringLiteral("error"));
        QVERIFY(!logger->calls()[0].error.isEmpty());
        QCOMPARE(logger->calls()[0].attributes, (QJsonObject{{"device_id", temporary}}));
        QCOMPARE(keychain->item("device_id"), std::optional(stable.toUtf8()));
        QCOMPARE(start(keychain), stable);

        // Nothing is written on a failed read even when the keychain holds no id at all.
        auto empty = std::make_shared<InMemorySecureStore>();
        empty->failNext(Operation::read, code);
        QVERIFY(isUpperCaseUuid(start(empty)));
        QCOMPARE(empty->item("device_id"), std::optional<QByteArray>());
    }

    void anIdThatCannotBeSavedStillServesTheProcess() {
        auto keychain = std::make_shared<InMemorySecureStore>();
        // This failure lasts until it is lifted, unlike failNext, so neither of the next two
        // starts can save.
        keychain->setFailure(Operation::write, Code::accessDenied);
        auto logger = std::make_shared<RecordingLogger>();
        const QString first = start(keychain, logger);
        QVERIFY(isUpperCaseUuid(first));
        QCOMPARE(logger->calls().size(), 2);
        // The failure is the second record because the line announcing the save comes before the
        // write.
        QCOMPARE(logger->calls()[1].level, QStringLiteral("error"));
        QCOMPARE(logger->calls()[1].message, QStringLiteral("Failed to save device id"));
        QVERIFY(!logger->calls()[1].error.isEmpty());
        QCOMPARE(logger->calls()[1].attributes, (QJsonObject{{"device_id", first}}));
        QCOMPARE(keychain->item("device_id"), std::optional<QByteArray>());
        const QString second = start(keychain);
        // The first id was never stored, so the next start cannot find it and makes another.
        QVERIFY(second != first);

        // Lifts the failure: the next start saves its id, and the one after that finds it.
        keychain->setFailure(Operation::write, std::nullopt);
        const QString saved = start(keychain);
        QCOMPARE(keychain->item("device_id"), std::optional(saved.toUtf8()));
        QCOMPARE(start(keychain), saved);
    }

    void theKeychainIsTheSharedGroupsDeviceService() {
        Platform::DeploymentConfig config = Platform::DeploymentConfig::defaults();
        config.keychainAccessGroup = QStringLiteral("TEAM.com.example.shared");
        // The cast gives null if makeKeychain returns another kind of store, so the check below
        // covers the type before the name is read.
        const auto keychain = std::dynamic_pointer_cast<Platform::KeychainSecureStore>(
            SharedDeviceConfig::makeKeychain(config));
        QVERIFY(keychain);
        // The service name is the access group, a slash and shared_device_config, so another
        // access group leads to another set of items.
        QCOMPARE(keychain->keychainService(), QStringLiteral("TEAM.com.example.shared/shared_device_config"));
    }

    void theSharedInstanceIsTheLoadedOne() {
        auto keychain = std::make_shared<InMemorySecureStore>();
        auto loaded = awaitTask(SharedDeviceConfig::load(keychain));
        SharedDeviceConfig::setShared(loaded);
        // Compares addresses: shared must return the very object that was given to setShared.
        QCOMPARE(&SharedDeviceConfig::shared(), loaded.get());
        // Replacing the id in memory leaves the keychain item alone.
        const QString stored = loaded->deviceId();
        SharedDeviceConfig::shared().setDeviceId(QStringLiteral("OVERRIDE"));
        QCOMPARE(loaded->deviceId(), QStringLiteral("OVERRIDE"));
        QCOMPARE(keychain->item("device_id"), std::optional(stored.toUtf8()));
        // The instance is held for the whole process, so it is cleared to keep it out of later
        // tests.
        SharedDeviceConfig::setShared(nullptr);
    }

    void usingTheSharedInstanceBeforeItIsLoadedStopsTheProcess() {
        const auto child = TestSupport::runDeathScenario("sharedBeforeLoad");
        QVERIFY(child.crashed);
        // The message tells the intended stop apart from a crash with another cause.
        QVERIFY2(child.standardError.contains("SharedDeviceConfig used before it was loaded."),
                 qPrintable(child.standardError));
    }
};

VANTREL_TEST_CLASS(SharedDeviceConfigTest)
#include "SharedDeviceConfigTest.moc"
