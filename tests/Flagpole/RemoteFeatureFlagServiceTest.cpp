/*
 * Checks the source of remote flags, which turns an account status answer into a boolean per key
 * and keeps values both in memory and in a cache suite. loadFlags takes memory from the cache at
 * once and refreshes only the cache in the background, so a fetched value shows after the next
 * load; the forced reloads await the answer and apply it right away. reset empties the cache,
 * leaves memory as it is and voids answers still on their way. The tests script the answer through
 * FlagFixture, then compare what the service says with what the cache suite holds.
 */
#include "FlagFixture.h"
#include "Support/Await.h"
#include "Support/TestMain.h"

using namespace Flagpole;
using namespace FlagTestSupport;
using TestSupport::awaitTask;

namespace {

const QString cacheSuite = QStringLiteral("com.tarvik.chat.RemoteFeatureFlags");
// The cache and the switches use this raw name, while the account status spells the same feature
// prompt_suggestions, so answers below use one form and expectations the other.
const QString prompt = QStringLiteral("promptSuggestions");

// The keys a service answers true for.
QStringList switchedOn(const RemoteFeatureFlagService &service) {
    QStringList on;
    for (RemoteFeatureFlagKey key : allCases<RemoteFeatureFlagKey>()) {
        if (service.boolFor(key))
            on.append(rawValue(key));
    }
    return on;
}

QStringList trueKeys(const QHash<QString, bool> &flags) {
    QStringList on;
    for (auto it = flags.begin(); it != flags.end(); ++it) {
        if (it.value())
            on.append(it.key());
    }
    on.sort();
    return on;
}

} // namespace

class RemoteFeatureFlagServiceTest : public QObject {
    Q_OBJECT

private slots:
    void switchesFromTheAccountStatus_data() {
        QTest::addColumn<AccountStatusFeatures>("status");
        // Separates an answer that says nothing (no entries in the hash) from one that switches
        // everything off (an entry of false for each key); the expected list is empty for both.
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QStringList>("on");
        const QStringList none;
        // The default entry is used although team comes first, and the two are not merged: tools3
        // stays off.
        QTest::newRow("default entry wins")
            << accounts({{"team", QStringList{"tools3"}}, {"default", QStringList{"velisk_killswitch"}}})
            << false << QStringList{"veliskKillswitch"};
        QTest::newRow("only another entry") << accounts({{"team", QStringList{"prompt_suggestions"}}})
                                            << false << QStringList{"promptSuggestions"};
        QTest::newRow("no entry") << accounts({}) << true << none;
        QTest::newRow("no feature list") << accounts({{"default", std::nullopt}}) << true << none;
        QTest::newRow("empty feature list") << defaultAccount({}) << false << none;
        QTest::newRow("repeated and unsupported")
            << defaultAccount({"velisk_killswitch", "velisk_killswitch", "unsupported"}) << false
            << QStringList{"veliskKillswitch"};
        // Matching is exact: upper case, an added ios_ and the raw case name each count as
        // unknown. The next row shows that ios_ is right only where the key's own value has it.
        QTest::newRow("case or prefix differs")
            << defaultAccount({"VELISK_KILLSWITCH", "ios_velisk_killswitch", "analyticsKillswitch"}) << false
            << none;
        QTest::newRow("prefixed values")
            << defaultAccount({"ios_analytics_killswitch", "ios_disable_rtl_detection"}) << false
            << QStringList{"analyticsKillswitch", "disableRTLDetection"};
    }

    void switchesFromTheAccountStatus() {
        QFETCH(AccountStatusFeatures, status);
        QFETCH(bool, empty);
        QFETCH(QStringList, on);
        const QHash<QString, bool> flags = RemoteFeatureFlagService::flags(status);
        QCOMPARE(flags.isEmpty(), empty);
        if (!empty)
            QCOMPARE(flags.size(), qsizetype(allCases<RemoteFeatureFlagKey>().size()));
        QCOMPARE(trueKeys(flags), on);
    }

    // A value fetched in the background in one launch applies from the next launch on.
    void theCacheRefreshAppliesAtTheNextLaunch() {
        FlagFixture f;
        f.accountStatus->answer = [] { return defaultAccount({QStringLiteral("tools3")}); };
        {
            // Stands for what an earlier launch left behind: the cache says the prompt switch is
            // on, while the scripted answer will name only tools3.
            RemoteFeatureFlagCache cache(f.hooks().openSuite);
            cache.setFlag(prompt, true);
        }
        f.relaunch();
        {
            const auto service = f.remoteService();
            service->loadFlags();
            QCOMPARE(switchedOn(*service), QStringList{prompt});
            // loadFlags returns nothing to await, so the cached true turning false serves as the
            // sign that the background refresh has written its answer.
            QTRY_COMPARE_WITH_TIMEOUT(f.suite(cacheSuite)->boolValue(prompt), std::optional(false),
                                      TestSupport::eventWaitMs);
            QCOMPARE(f.suite(cacheSuite)->boolValue(QStringLiteral("tools3")), std::optional(true));
            QCOMPARE(switchedOn(*service), QStringList{prompt});
        }
        f.relaunch();
        const auto service = f.remoteService();
        service->loadFlags();
        QCOMPARE(switchedOn(*service), QStringList{QStringLiteral("tools3")});
        // One check per loadFlags. The second is counted with no turn of the event loop since the
        // call, so the check starts before loadFlags returns.
        QCOMPARE(f.accountStatus->calls, 2);
    }

    void aForceReloadAppliesAtOnce() {
        FlagFixture f;
        const auto service = f.remoteService();
        f.accountStatus->answer = [] { return defaultAccount({QStringLiteral("prompt_suggestions")}); };
        awaitTask(service->forceReloadAllFlags());
        QCOMPARE(switchedOn(*service), QStringList{prompt});
        QCOMPARE(f.suite(cacheSuite)->boolValue(prompt), std::optional(true));

        // An answer without features turns every switch off in memory but leaves the cache alone.
        f.accountStatus->answer = [] { return accounts({}); };
        // flags() gives an empty hash for this answer, so memory falls back to the defaults, all
        // off, and there is no value to write over the cached true.
        awaitTask(service->forceReloadAllFlags());
        QVERIFY(switchedOn(*service).isEmpty());
        QCOMPARE(f.suite(cacheSuite)->boolValue(prompt), std::optional(true));
    }

    void aForceReloadOfOneKey() {
        FlagFixture f;
        const auto service = f.remoteService();
        f.accountStatus->answer = [] { return defaultAccount({QStringLiteral("prompt_suggestions")}); };
        awaitTask(service->forceReload(RemoteFeatureFlagKey::promptSuggestions));
        QCOMPARE(switchedOn(*service), QStringList{prompt});
        QCOMPARE(f.suite(cacheSuite)->keys(), QStringList{prompt});

        f.accountStatus->answer = [] { return accounts({}); };
        // The reverse of a full reload with the same answer: the value in memory stays true and
        // the cache gets false, so the switch goes off at the next load.
        awaitTask(service->forceReload(RemoteFeatureFlagKey::promptSuggestions));
        QCOMPARE(switchedOn(*service), QStringList{prompt});
        QCOMPARE(f.suite(cacheSuite)->boolValue(prompt), std::optional(false));
        QCOMPARE(f.logLines(),
                 (QStringList{
                     QStringLiteral("debug Flag promptSuggestions refreshed successfully"),
                     QStringLiteral("debug Flag promptSuggestions was absent from the returned values")}));
    }

    void aFailedCheckChangesNothing_data() {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QStringList>("logs");
        QTest::newRow("background refresh") << 0 << QStringList{"error Could not load the flags"};
        QTest::newRow("force reload of all") << 1
                                             << QStringList{"debug Force reloading all feature flags.",
                                                            "error Could not force-reload the flags"};
        QTest::newRow("force reload of one")
            << 2 << QStringList{"error Could not force reload flag promptSuggestions"};
    }

    void aFailedCheckChangesNothing() {
        QFETCH(int, operation);
        QFETCH(QStringList, logs);
        FlagFixture f;
        const auto service = f.remoteService();
        f.accountStatus->answer = [] { return defaultAccount({QStringLiteral("prompt_suggestions")}); };
        awaitTask(service->forceReloadAllFlags());
        // The setup reload puts true in memory and cache, so a lost value would show, and logs a
        // line of its own, which has to go before the logs are compared.
        f.logger->clear();
        // The return type is spelled out because a body that only throws would deduce void, which
        // does not convert to the function type of answer.
        f.accountStatus->answer = []() -> AccountStatusFeatures { throw std::runtime_error("offline"); };

        if (operation == 0) {
            service->loadFlags();
            QTRY_COMPARE_WITH_TIMEOUT(f.logLines(), logs, TestSupport::eventWaitMs);
        } else {
            awaitTask(operation == 1 ? service->forceReloadAllFlags()
                                     : service->forceReload(RemoteFeatureFlagKey::promptSuggestions));
            QCOMPARE(f.logLines(), logs);
        }
        QVERIFY(!f.logger->calls().back().error.isEmpty());
        QCOMPARE(switchedOn(*service), QStringList{prompt});
        QCOMPARE(f.suite(cacheSuite)->boolValue(prompt), std::optional(true));
    }

    // A check cancelled under way is no failure: nothing is logged but the reload's own note.
    void aCancelledCheckLogsNoError_data() {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QStringList>("logs");
        QTest::newRow("background refresh") << 0 << QStringList{};
        QTest::newRow("force reload of all") << 1 << QStringList{"debug Force reloading all feature flags."};
        QTest::newRow("force reload of one") << 2 << QStringList{};
    }

    void aCancelledCheckLogsNoError() {
        QFETCH(int, operation);
        QFETCH(QStringList, logs);
        FlagFixture f;
        const auto service = f.remoteService();
        f.accountStatus->answer = [] { return defaultAccount({QStringLiteral("prompt_suggestions")}); };
        awaitTask(service->forceReloadAllFlags());
        f.logger->clear();
        f.accountStatus->answer = []() -> AccountStatusFeatures { throw Platform::CancelledError(); };

        if (operation == 0) {
            service->loadFlags();
            // A missing log line cannot be waited for. The wait is for the second check, after the
            // one in the setup, and the posted events are then delivered so that a continuation
            // still queued could log before the compare.
            QTRY_COMPARE_WITH_TIMEOUT(f.accountStatus->calls, 2, TestSupport::eventWaitMs);
            QCoreApplication::sendPostedEvents();
        } else {
            awaitTask(operation == 1 ? service->forceReloadAllFlags()
                                     : service->forceReload(RemoteFeatureFlagKey::promptSuggestions));
        }
        QCOMPARE(f.logLines(), logs);
        QCOMPARE(switchedOn(*service), QStringList{prompt});
        QCOMPARE(f.suite(cacheSuite)->boolValue(prompt), std::optional(true));
    }

    // Logout while a check is on its way: its answer belongs to the previous account.
    void aCheckStartedBeforeResetIsDropped() {
        FlagFixture f;
        const auto service = f.remoteService();
        f.accountStatus->answer = [] { return defaultAccount({QStringLiteral("prompt_suggestions")}); };
        // Held before both calls so that the background refresh and the forced reload are each
        // suspended when reset runs; awaiting the reload before release() would never finish.
        f.accountStatus->hold();
        service->loadFlags();
        auto reload = service->forceReloadAllFlags();
        service->reset();
        f.accountStatus->release();
        awaitTask(std::move(reload));
        QCOMPARE(f.accountStatus->calls, 2);

        QVERIFY(switchedOn(*service).isEmpty());
        QVERIFY(f.suite(cacheSuite)->keys().isEmpty());
        // A check begun after the reset counts again, so reset voids only the answers then
        // pending.
        awaitTask(service->forceReloadAllFlags());
        QCOMPARE(switchedOn(*service), QStringList{prompt});
    }

    void afterResetTheValuesInMemoryStayUntilTheNextLoad() {
        FlagFixture f;
        const auto service = f.remoteService();
        f.accountStatus->answer = [] { return defaultAccount({QStringLiteral("prompt_suggestions")}); };
        awaitTask(service->forceReloadAllFlags());
        service->reset();
        QCOMPARE(switchedOn(*service), QStringList{prompt});
        f.accountStatus->answer = [] { return accounts({}); }; // the refresh caches nothing
        // Memory is replaced from the cache, emptied by reset, before loadFlags returns, so the
        // compare needs no wait.
        service->loadFlags();
        QVERIFY(switchedOn(*service).isEmpty());
    }

    void aCachedEntryThatIsNoBooleanCountsAsAbsent() {
        FlagFixture f;
        {
            RemoteFeatureFlagCache cache(f.hooks().openSuite);
            cache.setFlag(QStringLiteral("tools3"), true);
            QVERIFY(cache.flag(QStringLiteral("tools3")).value());
            // Written past the cache object, into the store it uses: setFlag above has opened the
            // suite, without which f.suite would give null.
            f.suite(cacheSuite)->setValue(prompt, QStringLiteral("yes"));
            QCOMPARE(cache.flag(prompt), std::nullopt);
        }
        f.relaunch();
        const auto service = f.remoteService();
        service->loadFlags();
        QCOMPARE(switchedOn(*service), QStringList{QStringLiteral("tools3")});
    }
};

VANTREL_TEST_CLASS(RemoteFeatureFlagServiceTest)
#include "RemoteFeatureFlagServiceTest.moc"
