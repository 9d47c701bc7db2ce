/*
 * Checks how a manager puts local overrides in front of a flag source. A read takes the override
 * if there is one and the source's value otherwise, and is reported as an evaluation; setting or
 * clearing an override is tracked as a toggle with the value that applies afterwards. Each test
 * builds its own FlagFixture, whose hooks collect toggles, evaluations and log lines and open
 * suites as files in a temporary folder. Overrides live in a suite per manager, apart from the
 * remote source's own cache, so reset has two places to clear.
 */
#include "FlagFixture.h"
#include "Support/Await.h"
#include "Support/TestMain.h"

#include <QDir>

using namespace Flagpole;
using namespace FlagTestSupport;
using TestSupport::awaitTask;

namespace {

const QString localSuite = QStringLiteral("com.tarvik.chat.FeatureFlagOverrides.LocalFeatureFlags");
const QString remoteSuite = QStringLiteral("com.tarvik.chat.FeatureFlagOverrides.RemoteFeatureFlags");

// The fixture's track hook adds the event name to the event's properties, so one map compare
// covers both, and an extra or missing property fails it.
QVariantMap toggle(const QString &key, bool value) {
    return {{QStringLiteral("event"), QStringLiteral("iOS: Admin: Toggle Feature Flag")},
            {QStringLiteral("key"), key},
            {QStringLiteral("value"), value}};
}

// A local source whose loading fails.
class FailingSource final : public FeatureFlagService<LocalFeatureFlagKey> {
public:
    QString id() const override { return QStringLiteral("Failing"); }
    void loadFlags() override { throw std::runtime_error("no flags"); }
    QCoro::Task<void> forceReloadAllFlags() override { co_return; }
    QCoro::Task<void> forceReload(LocalFeatureFlagKey) override { co_return; }
    bool boolFor(LocalFeatureFlagKey key) const override { return defaultValue(key); }
    void reset() override {}
};

} // namespace

class FeatureFlagManagerTest : public QObject {
    Q_OBJECT

private slots:
    void localSwitchesAnswerTheirDefaults() {
        FlagFixture f;
        LocalFeatureFlagManager manager(std::make_shared<LocalFeatureFlagService>(), f.hooks());
        QStringList names;
        QList<bool> values;
        for (LocalFeatureFlagKey key : allCases<LocalFeatureFlagKey>()) {
            names.append(rawValue(key));
            values.append(manager.boolFor(key));
        }
        QCOMPARE(names, (QStringList{"typingHapticsLevel1", "forceDisclosures", "bannerVeliskUI",
                                     "powerStateTrackingBanners"}));
        // Only the first switch is on by default, which is why later tests override it with false:
        // the result then differs from the default.
        QCOMPARE(values, (QList<bool>{true, false, false, false}));
        QCOMPARE(f.evaluations->size(), 4);
    }

    void anOverrideBeatsTheSourceAndClearingRestoresTheDefault() {
        FlagFixture f;
        LocalFeatureFlagManager manager(std::make_shared<LocalFeatureFlagService>(), f.hooks());
        const auto key = LocalFeatureFlagKey::typingHapticsLevel1;

        manager.setLocalOverride(false, key);
        QVERIFY(manager.hasLocalOverride(key));
        QCOMPARE(manager.boolFor(key), false);
        QCOMPARE(f.evaluations->last(), std::pair(QStringLiteral("typingHapticsLevel1"), false));

        manager.setLocalOverride(std::nullopt, key);
        QVERIFY(!manager.hasLocalOverride(key));
        QCOMPARE(manager.boolFor(key), true);
        // The second event carries true although nullopt was passed: a cleared override reports
        // the value that applies again, here the default.
        QCOMPARE(*f.toggles, (QList<QVariantMap>{toggle("typingHapticsLevel1", false),
                                                 toggle("typingHapticsLevel1", true)}));
    }

    void clearingAKeyWithoutOverrideStillTracksIt() {
        FlagFixture f;
        LocalFeatureFlagManager manager(std::make_shared<LocalFeatureFlagService>(), f.hooks());
        manager.setLocalOverride(std::nullopt, LocalFeatureFlagKey::bannerVeliskUI);
        QCOMPARE(*f.toggles, QList<QVariantMap>{toggle("bannerVeliskUI", false)});
        QVERIFY(!manager.hasLocalOverride(LocalFeatureFlagKey::bannerVeliskUI));
    }

    void resetRemovesEveryOverrideAndResetsTheSource() {
        FlagFixture f;
        f.accountStatus->answer = [] { return defaultAccount({QStringLiteral("tools3")}); };
        RemoteFeatureFlagManager manager(f.remoteService(), f.hooks());
        awaitTask(manager.forceReloadAllFlags());
        // Both overrides contradict the source, which has tools3 on and the rest off, so the reads
        // after reset can tell which of the two answered.
        manager.setLocalOverride(false, RemoteFeatureFlagKey::tools3);
        manager.setLocalOverride(true, RemoteFeatureFlagKey::veliskKillswitch);

        manager.reset();

        for (RemoteFeatureFlagKey key : allCases<RemoteFeatureFlagKey>())
            QVERIFY(!manager.hasLocalOverride(key));
        // Still true because the source's reset empties its cache suite but keeps the values in
        // memory; the empty suite below shows that the source was reset too.
        QCOMPARE(manager.boolFor(RemoteFeatureFlagKey::tools3), true);
        QCOMPARE(manager.boolFor(RemoteFeatureFlagKey::veliskKillswitch), false);
        QVERIFY(f.suite(QStringLiteral("com.tarvik.chat.RemoteFeatureFlags"))->keys().isEmpty());
    }

    // One instance per process; overrides survive a restart; each manager keeps its own suite.
    void overridesLiveInTheirOwnSuiteAcrossLaunches() {
        FlagFixture f;
        {
            Platform::Container container;
            registerFeatureFlags(container, f.hooks());
            container.override(accountStatusFetcherKey,
                               std::shared_ptr<AccountStatusFetcher>(f.accountStatus));
            const auto remote = container.resolve(remoteFeatureFlagManagerKey);
            QCOMPARE(container.resolve(remoteFeatureFlagManagerKey), remote);
            const auto local = container.resolve(localFeatureFlagManagerKey);
            remote->setLocalOverride(true, RemoteFeatureFlagKey::promptSuggestions);
            local->setLocalOverride(true, LocalFeatureFlagKey::forceDisclosures);
            remote->reset();
            QVERIFY(local->hasLocalOverride(LocalFeatureFlagKey::forceDisclosures));
            // The reset above erased the remote override, so it is set again to leave something
            // for the next launch to find.
            remote->setLocalOverride(true, RemoteFeatureFlagKey::promptSuggestions);
        }
        // The first container is gone by now; dropping the recorded suites makes the next opening
        // build new stores over the same files.
        f.relaunch();
        QVERIFY(QFileInfo::exists(QDir(f.folder.path()).filePath(localSuite + ".json")));
        QVERIFY(QFileInfo::exists(QDir(f.folder.path()).filePath(remoteSuite + ".json")));

        Platform::Container container;
        registerFeatureFlags(container, f.hooks());
        container.override(accountStatusFetcherKey, std::shared_ptr<AccountStatusFetcher>(f.accountStatus));
        QVERIFY(
            container.resolve(remoteFeatureFlagManagerKey)->boolFor(RemoteFeatureFlagKey::promptSuggestions));
        QVERIFY(
            container.resolve(localFeatureFlagManagerKey)->boolFor(LocalFeatureFlagKey::forceDisclosures));
    }

    void aSuiteThatCannotBeOpenedMeansNoOverrides() {
        FlagFixture f;
        auto hooks = f.hooks();
        int openings = 0;
        // A null store stands for a suite that cannot be opened. The counter is captured by
        // reference, so it is declared before the manager and outlives it.
        hooks.openSuite = [&openings](const QString &) {
            ++openings;
            return std::shared_ptr<Platform::KeyValueStore>();
        };
        LocalFeatureFlagManager manager(std::make_shared<LocalFeatureFlagService>(), hooks);

        manager.setLocalOverride(false, LocalFeatureFlagKey::typingHapticsLevel1);
        manager.reset();

        QVERIFY(!manager.hasLocalOverride(LocalFeatureFlagKey::typingHapticsLevel1));
        QCOMPARE(manager.boolFor(LocalFeatureFlagKey::typingHapticsLevel1), true);
        // The one toggle comes from setLocalOverride, tracked even though nothing could be stored;
        // reset tracks none.
        QCOMPARE(f.toggles->size(), 1);
        // A failed opening is not tried again by the writes and reads above.
        QCOMPARE(openings, 1);
    }

    void loadingLogsItsOutcome() {
        FlagFixture f;
        LocalFeatureFlagManager local(std::make_shared<LocalFeatureFlagService>(), f.hooks());
        LocalFeatureFlagManager failing(std::make_shared<FailingSource>(), f.hooks());
        local.loadFlags();
        failing.loadFlags();
        // Both managers share one recorder, so the lines follow call order, and each names the id
        // of its source.
        QCOMPARE(f.logLines(),
                 (QStringList{QStringLiteral("debug Loaded feature flags for LocalFeatureFlags"),
                              QStringLiteral("error Failed to load feature flags for Failing")}));
        QVERIFY(!f.logger->calls().back().error.isEmpty());
    }
};

VANTREL_TEST_CLASS(FeatureFlagManagerTest)
#include "FeatureFlagManagerTest.moc"
