/*
 * Runs the app's own migration list and lists of fakes through MigrationRunner against in-memory
 * stores, and checks which migrations ran, what is left in the secure stores and which stamp the
 * settings hold afterwards. init() seeds both stores and empties the settings before each test; a
 * test then leaves them as on a first start or calls updateFrom() to stand for an updated device,
 * and runs the migrations. The settings outlive a runner, so a second run within one test acts as
 * the next start of the app.
 */
#include "Migrationsverket/Migrations.h"
#include "Migrationsverket/AuthMigration.h"
#include "Migrationsverket/MigrationRunner.h"
#include "Platform/Storage/InMemorySecureStore.h"
#include "Platform/Storage/KeychainSecureStore.h"
#include "Settings/UserDefaultsSettings.h"
#include "Support/Await.h"
#include "Support/TestMain.h"

#include <QTemporaryDir>

using namespace Migrationsverket;
using Platform::InMemorySecureStore;
using Code = Platform::SecureStoreError::Code;
using Operation = Platform::SecureStoreError::Operation;
using TestSupport::awaitTask;

namespace {

// Both stores are seeded under this one key, so only the choice of store decides whose credentials
// a removal hits.
const QString credentialsKey = QStringLiteral("UserAccessTokenKey");

// Records the order in which migrations run.
class FakeMigration final : public Migration {
public:
    FakeMigration(qint64 id, bool result, std::shared_ptr<QList<qint64>> runs)
        : id_(id)
        , result_(result)
        , runs_(std::move(runs)) {}
    qint64 id() const override { return id_; }
    QCoro::Task<bool> executeMigration() override {
        // Noted before the result is returned, so a migration that fails still shows up in the
        // list of runs.
        runs_->append(id_);
        co_return result_;
    }

private:
    qint64 id_;
    bool result_;
    // Shared by the test and its fakes, so their ids land in one list in the order of execution.
    std::shared_ptr<QList<qint64>> runs_;
};

} // namespace

class MigrationsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    Platform::ManualClock clock_;
    std::shared_ptr<Settings::UserDefaultsSettings> settings_;
    std::shared_ptr<InMemorySecureStore> legacy_;
    std::shared_ptr<InMemorySecureStore> current_;

    // A device updated from a release that recorded stamp.
    void updateFrom(qint64 stamp) {
        // Without this the settings would still look like a fresh install, for which the runner
        // runs nothing.
        settings_->setFirstLaunch(false);
        settings_->setMostRecentMigration(stamp);
    }

    // Builds the list from legacy_ as it is at the time of the call, so a test may swap the store
    // beforehand. False means that a migration failed.
    bool runAppMigrations() {
        MigrationRunner runner(settings_, makeAllMigrations({legacy_}));
        return awaitTask(runner.run());
    }

private slots:
    void init() {
        auto suite = std::make_shared<Platform::KeyValueStore>("standard", dir_.path());
        // dir_ is shared by the tests of this class; emptying the suite keeps one test's stamp and
        // launch flag out of the next.
        suite->removeAll();
        settings_ = std::make_shared<Settings::UserDefaultsSettings>(suite, clock_);
        legacy_ = std::make_shared<InMemorySecureStore>();
        current_ = std::make_shared<InMemorySecureStore>();
        legacy_->setItem(credentialsKey, "legacy credentials");
        current_->setItem(credentialsKey, "current credentials");
    }

    void aFreshInstallRunsNothingAndRecordsTheStamp() {
        QVERIFY(runAppMigrations());
        // The item still being there shows that the removal was skipped; the stamp alone looks the
        // same after an update.
        QCOMPARE(legacy_->item(credentialsKey), std::optional<QByteArray>("legacy credentials"));
        QCOMPARE(settings_->mostRecentMigration(), qint64(1670346675));
    }

    void anUpdateRemovesOnlyTheLegacyCredentials() {
        updateFrom(0);
        QVERIFY(runAppMigrations());
        QCOMPARE(legacy_->item(credentialsKey), std::optional<QByteArray>());
        QCOMPARE(current_->item(credentialsKey), std::optional<QByteArray>("current credentials"));
        QCOMPARE(settings_->mostRecentMigration(), qint64(1670346675));
    }

    // Most devices never had legacy credentials: that must not hold the app at its update screen.
    void anUpdateWithNothingToMigrateSucceeds() {
        updateFrom(0);
        // Replaces the store that init() seeded by an empty one, so the removal finds no item
        // under the key.
        legacy_ = std::make_shared<InMemorySecureStore>();
        QVERIFY(runAppMigrations());
        QCOMPARE(settings_->mostRecentMigration(), qint64(1670346675));
    }

    void aKeychainFailureFailsTheRunOnceButRecordsTheStamp_data() {
        QTest::addColumn<Code>("code");
        QTest::newRow("access denied") << Code::accessDenied;
        QTest::newRow("unavailable") << Code::unavailable;
        QTest::newRow("other") << Code::other;
    }
    void aKeychainFailureFailsTheRunOnceButRecordsTheStamp() {
        QFETCH(Code, code);
        updateFrom(0);
        legacy_->failNext(Operation::remove, code);
        QCOMPARE(runAppMigrations(), false);
        QCOMPARE(legacy_->item(credentialsKey), std::optional<QByteArray>("legacy credentials"));
        QCOMPARE(settings_->mostRecentMigration(), qint64(1670346675));
        // Not retried: the next start runs nothing and goes on.
        legacy_->setFailure(Operation::remove, code);
        // Removal is set to fail again, so success here means that the migration was not started:
        // its id equals the recorded stamp, and only newer ids run.
        QVERIFY(runAppMigrations());
    }

    void onlyMigrationsNewerThanTheStampRunInOrderOnce_data() {
        QTest::addColumn<qint64>("recorded");
        QTest::addColumn<qint64>("failing");
        QTest::addColumn<QList<qint64>>("expectedRuns");
        // No fake has the id -1, so in the rows with that value every migration succeeds.
        QTest::newRow("all pending") << qint64(0) << qint64(-1) << QList<qint64>{100, 200, 300};
        QTest::newRow("some pending") << qint64(150) << qint64(-1) << QList<qint64>{200, 300};
        QTest::newRow("equal stamp is done") << qint64(200) << qint64(-1) << QList<qint64>{300};
        QTest::newRow("up to date") << qint64(300) << qint64(-1) << QList<qint64>{};
        QTest::newRow("newer than all") << qint64(400) << qint64(-1) << QList<qint64>{};
        QTest::newRow("a failure does not stop the rest")
            << qint64(0) << qint64(200) << QList<qint64>{100, 200, 300};
    }
    void onlyMigrationsNewerThanTheStampRunInOrderOnce() {
        QFETCH(qint64, recorded);
        QFETCH(qint64, failing);
        QFETCH(QList<qint64>, expectedRuns);
        updateFrom(recorded);
        auto runs = std::make_shared<QList<qint64>>();
        std::vector<std::shared_ptr<Migration>> migrations;
        for (const qint64 id : {100, 200, 300})
            migrations.push_back(std::make_shared<FakeMigration>(id, id != failing, runs));
        MigrationRunner runner(settings_, migrations);

        // False is expected only when the failing id is among those run: 200 in the last row.
        QCOMPARE(awaitTask(runner.run()), !expectedRuns.contains(failing));
        QCOMPARE(*runs, expectedRuns);
        // The newest id of the list is written whatever was recorded before: 150 goes up to 300
        // and 400 comes down to 300.
        QCOMPARE(settings_->mostRecentMigration(), qint64(300));

        runs->clear();
        QVERIFY(awaitTask(runner.run()));
        QCOMPARE(*runs, QList<qint64>{});
    }

    void theAppsMigrationIsTheLegacyCredentialsRemoval() {
        const auto migrations = makeAllMigrations({legacy_});
        QCOMPARE(migrations.size(), size_t(1));
        QCOMPARE(migrations.front()->id(), NewestMigration);
        QCOMPARE(migrations.front()->id(), AuthMigration::stamp);

        Platform::DeploymentConfig config = Platform::DeploymentConfig::defaults();
        // The two groups differ so that the service name checked below shows which of them was
        // used.
        config.keychainAccessGroup = QStringLiteral("TEAM.com.example.shared");
        config.legacyKeychainAccessGroup = QStringLiteral("OLDTEAM.com.example.old");
        const auto keychain = std::dynamic_pointer_cast<Platform::KeychainSecureStore>(
            AuthMigration::makeLegacyKeychain(config));
        QVERIFY(keychain);
        QCOMPARE(keychain->keychainService(), QStringLiteral("OLDTEAM.com.example.old/auth"));
    }
};

VANTREL_TEST_CLASS(MigrationsTest)
#include "MigrationsTest.moc"
