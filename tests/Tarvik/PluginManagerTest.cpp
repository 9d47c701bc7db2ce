// The plug-in manager over a scripted backend: its lists as the fetchers deliver them, the list
// maths of installing and uninstalling, the selection of at most three with its stored copy, the
// automatic load of the installed list, and a selected id whose plug-in is gone.
#include "Tarvik/PluginManager.h"
#include "PluginIds.h"
#include "ScriptedClient.h"
#include "Support/Await.h"
#include "Support/RecordingLogger.h"
#include "Support/TestMain.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QTest>
#include <QThreadPool>
#include <QUrlQuery>

using namespace Tarvik;
using TestSupport::awaitTask;

using TarvikTest::pluginIds;

namespace {

// Drives a PluginManager directly, with backend answers queued or held by hand and the selection
// kept in a key-value store under a temporary directory. init builds the client, models provider,
// store and logger but no manager, so a test can seed the stored selection before start() makes
// the manager that reads it. The helpers queue an answer, await the call that consumes it, then
// run the posted calls through which list changes reach the manager. The tests then compare the
// manager's lists, the stored ids, the requests sent and the log.
const QString selectionKey = QStringLiteral("selectedPluginIDs");

// The id fills every %1, so namespace and name follow from it. The flag goes in without quotes, as
// is_installed must be a JSON boolean and not a string.
QString pluginJson(const QString &id, bool installed) {
    return QStringLiteral(
               "{\"id\": \"%1\", \"namespace\": \"ns_%1\", \"user_settings\": {\"is_installed\": %2}, "
               "\"manifest\": {\"name_for_human\": \"%1\", \"description_for_human\": \"\", "
               "\"auth\": {\"type\": \"none\"}}}")
        .arg(id, installed ? QStringLiteral("true") : QStringLiteral("false"));
}

// A page of plug-ins out of count. An id ending in "*" is installed; installed lists mark none, as
// every plug-in of theirs is.
QByteArray page(const QStringList &ids, qsizetype count, bool allInstalled) {
    // The count is written as given and need not match the number of ids: two ids with a count of
    // 3 make a page that has more behind it.
    QStringList items;
    // Each id is taken by value because the marker is cut from the copy: "s*" becomes id "s" with
    // is_installed true, "n" stays "n" with false.
    for (QString id : ids) {
        const bool installed = allInstalled || id.endsWith('*');
        id.remove('*');
        items.append(pluginJson(id, installed));
    }
    return QStringLiteral("{\"count\": %1, \"items\": [%2]}").arg(count).arg(items.join(',')).toUtf8();
}

// Two lists of one model each. Model "p" has "tools3" among its enabled tools, which is what makes
// the manager load its installed plug-ins; model "a" has no enabled_tools key at all.
QByteArray models(bool canCallPlugins) {
    return canCallPlugins
               ? QByteArrayLiteral("{\"models\": [{\"slug\": \"p\", \"max_tokens\": 1, \"title\": \"P\", "
                                   "\"description\": \"\", \"tags\": [], \"enabled_tools\": [\"tools3\"]}]}")
               : QByteArrayLiteral("{\"models\": [{\"slug\": \"a\", \"max_tokens\": 1, \"title\": \"A\", "
                                   "\"description\": \"\", \"tags\": []}]}");
}

// Runs what is already posted and does not wait, so work still on another thread is not covered;
// checks on such work use the QTRY macros with a timeout. Several rounds let calls posted by
// earlier ones through as well.
void deliverQueuedCallsToManager() {
    for (int round = 0; round < 5; ++round)
        QCoreApplication::sendPostedEvents();
}

} // namespace

// Qt Test runs init and cleanup around each test slot and each of its data rows, on this one
// object. The helpers stand outside the private slots section so that they are not run as tests.
// dir_ therefore outlives the single test, while the other members are made anew by init.
class PluginManagerTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Its api is shared by the provider and the manager, so the requests of both land in one
    // transport, in the order sent; tests that index the requests rely on that order.
    std::unique_ptr<TarvikTest::ScriptedClient> client_;
    std::shared_ptr<ModelsProvider> models_;
    // The same store the manager writes to, held here so that a test can seed it beforehand and
    // read back what was stored.
    std::shared_ptr<Platform::KeyValueStore> defaults_;
    std::shared_ptr<TestSupport::RecordingLogger> logger_;
    // Null until a test calls start() or makeManager().
    std::unique_ptr<PluginManager> manager_;

    // The store is a parameter so that a test can pass null, or give a second manager the same
    // store as the first.
    std::unique_ptr<PluginManager> makeManager(std::shared_ptr<Platform::KeyValueStore> defaults) {
        return std::make_unique<PluginManager>(client_->api, models_, std::move(defaults),
                                               Logging::Log(logger_));
    }
    // A stored selection must be seeded before this call. The posted calls are run so that the
    // fetchers' first state has arrived when the test goes on.
    void start() {
        manager_ = makeManager(defaults_);
        deliverQueuedCallsToManager();
    }
    void storeSelection(const QJsonValue &value) { defaults_->setValue(selectionKey, value); }
    QStringList storedSelection() const {
        // The placeholder tells a key that is not there from a stored list that is empty.
        QStringList stored =
            defaults_->stringListValue(selectionKey).value_or(QStringList{QStringLiteral("<none>")});
        // Sorting keeps the order of storing out of the comparisons, so expected lists must be
        // written in sorted order.
        stored.sort();
        return stored;
    }
    // Matches the end of the path: "/aip/p" counts requests for the list but not a change sent to
    // "/aip/p/n/user-settings".
    qsizetype requestCount(const QString &pathEnd) const {
        return std::count_if(client_->transport->requests.cbegin(), client_->transport->requests.cend(),
                             [&pathEnd](const API::Request &r) { return r.url.path().endsWith(pathEnd); });
    }
    // A count above the number of ids leaves the list with a further page; an equal count ends it.
    void loadInstalled(const QStringList &pluginIDs, qsizetype count) {
        client_->transport->answer(200, page(pluginIDs, count, true));
        awaitTask(manager_->refreshInstalledPlugins());
        deliverQueuedCallsToManager();
    }
    // The count equals the number of ids, so the store is complete after this page. Ids may carry
    // the "*" marker of page().
    void loadStore(const QStringList &pluginIDs) {
        client_->transport->answer(200, page(pluginIDs, pluginIDs.size(), false));
        awaitTask(manager_->refreshAvailablePlugins());
        deliverQueuedCallsToManager();
    }
    // Publishes a models list; a list with a plug-in model may make the manager ask for its
    // installed plug-ins, answered with pluginStatus and pluginBody.
    void setModels(bool canCallPlugins, int pluginStatus = 0, const QByteArray &pluginBody = {}) {
        // The models answer is queued first because the plug-in request goes out only as a result
        // of the new models list. A status of 0 queues nothing for it, which suits changes that
        // must not cause a load.
        client_->transport->answer(200, models(canCallPlugins));
        if (pluginStatus != 0)
            client_->transport->answer(pluginStatus, pluginBody);
        awaitTask(models_->fetchModels(true));
        deliverQueuedCallsToManager();
    }
    // The backend's answer always says installed. The posted calls are run before returning, so
    // lists and selection can be checked at once.
    Plugin install(const QString &id) {
        client_->transport->answer(200, pluginJson(id, true).toUtf8());
        const Plugin plugin = awaitTask(manager_->install(id));
        deliverQueuedCallsToManager();
        return plugin;
    }

private slots:
    void init() {
        client_ = std::make_unique<TarvikTest::ScriptedClient>();
        models_ = std::make_shared<ModelsProvider>(client_->api);
        defaults_ = std::make_shared<Platform::KeyValueStore>(PluginManager::suiteName, dir_.path());
        // The directory is shared by all tests of the class, so a selection stored by the one
        // before would otherwise be read by the next manager.
        defaults_->removeAll();
        logger_ = std::make_shared<TestSupport::RecordingLogger>();
    }
    void cleanup() {
        // The manager goes first, and calls still posted are run while the provider, client and
        // store exist.
        manager_.reset();
        deliverQueuedCallsToManager();
        models_.reset();
        client_.reset();
        defaults_.reset();
    }

    void theListsFollowTheirFetchers() {
        manager_ = makeManager(defaults_);
        // Both flags start out true and turn false once the posted calls have run, although
        // nothing has been fetched. The refreshes below are requests 0 and 1, so making the
        // manager sent none.
        QVERIFY(manager_->hasMoreInstalledPlugins());
        QVERIFY(manager_->hasMoreAvailablePlugins());
        deliverQueuedCallsToManager();
        QVERIFY(!manager_->hasMoreInstalledPlugins());
        QVERIFY(!manager_->hasMoreAvailablePlugins());

        // Two of three plug-ins leave more to fetch; the store's one of one below does not.
        client_->transport->answer(200, page({"a", "b"}, 3, true));
        QCOMPARE(pluginIds(awaitTask(manager_->refreshInstalledPlugins())), (QStringList{"a", "b"}));
        deliverQueuedCallsToManager();
        QCOMPARE(pluginIds(manager_->installedPlugins()), (QStringList{"a", "b"}));
        QVERIFY(manager_->hasMoreInstalledPlugins());

        client_->transport->answer(200, page({"s"}, 1, false));
        awaitTask(manager_->refreshAvailablePlugins());
        deliverQueuedCallsToManager();
        QCOMPARE(pluginIds(manager_->availablePlugins()), QStringList{"s"});
        QVERIFY(!manager_->hasMoreAvailablePlugins());

        const QUrlQuery installedQuery(client_->transport->requests[0].url);
        QCOMPARE(installedQuery.queryItemValue("limit"), QStringLiteral("100"));
        QCOMPARE(installedQuery.queryItemValue("is_installed"), QStringLiteral("true"));
        const QUrlQuery storeQuery(client_->transport->requests[1].url);
        QCOMPARE(storeQuery.queryItemValue("limit"), QStringLiteral("20"));
        QCOMPARE(storeQuery.queryItemValue("statuses"), QStringLiteral("approved"));
    }

    void aStoredSelectionIsReadBackOnlyAsStrings_data() {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<QStringList>("selected");
        QTest::newRow("strings") << QJsonValue(QJsonArray{"a", "c"}) << QStringList{"a", "c"};
        // One wrong element voids the whole selection: "a" is not kept although it is a string and
        // installed.
        QTest::newRow("a number among them") << QJsonValue(QJsonArray{"a", 1}) << QStringList{};
        QTest::newRow("not an array") << QJsonValue("a") << QStringList{};
    }
    void aStoredSelectionIsReadBackOnlyAsStrings() {
        QFETCH(QJsonValue, stored);
        QFETCH(QStringList, selected);
        storeSelection(stored);
        start();
        // All ids used in the rows are installed, so an empty selection can only come from the
        // stored value being turned down.
        loadInstalled({"a", "b", "c"}, 3);
        QCOMPARE(pluginIds(manager_->selectedPlugins()), selected);
    }

    void withoutASuiteTheSelectionIsKeptInMemoryOnly() {
        // "b" is installed below, so it would show if this manager read the store.
        storeSelection(QJsonArray{"b"});
        manager_ = makeManager(nullptr);
        deliverQueuedCallsToManager();
        loadInstalled({"a", "b"}, 2);
        QVERIFY(manager_->selectedPlugins().isEmpty());
        manager_->select("a");
        // With no store there is nothing to forget, and the running manager keeps "a". The stored
        // "b" shows that neither call touched the store.
        manager_->resetSelectedPlugins();
        deliverQueuedCallsToManager();
        QCOMPARE(pluginIds(manager_->selectedPlugins()), QStringList{"a"});
        QCOMPARE(storedSelection(), QStringList{"b"});
    }

    void installSelectsWhileTheSelectionHasRoom_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("two selected") << QStringList{"a", "b"} << QStringList{"a", "b", "n"};
        // With three selected, "n" is still installed but finds no place in the selection.
        QTest::newRow("three selected") << QStringList{"a", "b", "c"} << QStringList{"a", "b", "c"};
    }
    void installSelectsWhileTheSelectionHasRoom() {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        storeSelection(QJsonArray::fromStringList(before));
        start();
        loadInstalled({"a", "b", "c"}, 3);
        loadStore({"n"});
        const Plugin plugin = install("n");
        QVERIFY(plugin.isInstalled);

        const API::Request &sent = client_->transport->requests.last();
        QCOMPARE(sent.method, QByteArray("PATCH"));
        QVERIFY(sent.url.path().endsWith("/aip/p/n/user-settings"));
        QCOMPARE(client_->sentBody(client_->transport->requests.size() - 1).value("is_installed"),
                 QJsonValue(true));
        // The stored ids are compared in full, while the shown selection is asked only about "n",
        // which keeps its order out of the check.
        QCOMPARE(storedSelection(), after);
        QCOMPARE(pluginIds(manager_->selectedPlugins()).contains("n"), after.contains("n"));
        // True in both rows: two and the new one make three, or three were there from the start.
        QVERIFY(manager_->hasReachedMaxSelections());
    }

    // The store's installed plug-ins come first, in store order, then the rest in their old order; a
    // plug-in in neither list is not added.
    void installRebuildsTheInstalledListFromTheStore() {
        start();
        loadInstalled({"i", "x", "s"}, 3);
        loadStore({"s*", "n", "t", "x*"});
        install("n");
        // The store gives s, n and x in its own order, with n now marked and t left out as not
        // installed. Of the old list i, x, s only i remains to be added, at the end.
        QCOMPARE(pluginIds(manager_->installedPlugins()), (QStringList{"s", "n", "x", "i"}));
        QVERIFY(manager_->availablePlugins()[1].isInstalled);
        QVERIFY(!manager_->availablePlugins()[2].isInstalled);

        // The backend reports "ghost" as installed, yet the list stays as it was because no
        // plug-in of that id is in it or in the store.
        install("ghost");
        QCOMPARE(pluginIds(manager_->installedPlugins()), (QStringList{"s", "n", "x", "i"}));
    }

    void uninstallRemovesThePluginFromAllButTheStore() {
        storeSelection(QJsonArray{"a", "b"});
        start();
        loadInstalled({"a", "b"}, 2);
        loadStore({"a*", "b*"});
        // The answer carries is_installed false, which the returned plug-in reflects.
        client_->transport->answer(200, pluginJson("a", false).toUtf8());
        QVERIFY(!awaitTask(manager_->uninstall("a")).isInstalled);
        deliverQueuedCallsToManager();
        // Requests 0 and 1 were the two list loads, so the change is number 2.
        QCOMPARE(client_->sentBody(2).value("is_installed"), QJsonValue(false));
        QCOMPARE(pluginIds(manager_->installedPlugins()), QStringList{"b"});
        QCOMPARE(pluginIds(manager_->selectedPlugins()), QStringList{"b"});
        QCOMPARE(storedSelection(), QStringList{"b"});
        // The store keeps "a" in its place and only its mark changes.
        QCOMPARE(pluginIds(manager_->availablePlugins()), (QStringList{"a", "b"}));
        QVERIFY(!manager_->availablePlugins().first().isInstalled);
    }

    void aFailedChangeLeavesEverythingAsItWas_data() {
        QTest::addColumn<bool>("installing");
        QTest::newRow("install") << true;
        QTest::newRow("uninstall") << false;
    }
    void aFailedChangeLeavesEverythingAsItWas() {
        QFETCH(bool, installing);
        storeSelection(QJsonArray{"a"});
        start();
        loadInstalled({"a"}, 1);
        loadStore({"a*", "n"});
        // The one answer serves whichever change the row makes. The checks below cover both: "n"
        // must not be marked installed and "a" must not lose its mark, its place or its selection.
        client_->transport->answer(500, R"({"detail": "down"})");
        QVERIFY_THROWS_EXCEPTION(API::APIError,
                                 awaitTask(installing ? manager_->install("n") : manager_->uninstall("a")));
        deliverQueuedCallsToManager();
        QCOMPARE(pluginIds(manager_->installedPlugins()), QStringList{"a"});
        QCOMPARE(pluginIds(manager_->selectedPlugins()), QStringList{"a"});
        QCOMPARE(storedSelection(), QStringList{"a"});
        QVERIFY(manager_->availablePlugins()[0].isInstalled);
        QVERIFY(!manager_->availablePlugins()[1].isInstalled);
    }

    void theSelectionTakesAtMostThree() {
        start();
        loadInstalled({"a", "b", "c", "d"}, 4);
        manager_->select("a");
        manager_->select("b");
        deliverQueuedCallsToManager();
        QVERIFY(!manager_->hasReachedMaxSelections());
        manager_->select("c");
        // "d" is installed like the others, so only the limit keeps it out. It is ignored and does
        // not push out an earlier choice.
        manager_->select("d");
        deliverQueuedCallsToManager();
        QCOMPARE(pluginIds(manager_->selectedPlugins()), (QStringList{"a", "b", "c"}));
        QCOMPARE(storedSelection(), (QStringList{"a", "b", "c"}));
        QVERIFY(manager_->hasReachedMaxSelections());
    }

    // A selected id is kept while it is not installed, as the list may simply not have reached it.
    void aSelectedIDShowsOnceItsPluginIsInstalled() {
        start();
        loadInstalled({"a"}, 1);
        manager_->select("x");
        deliverQueuedCallsToManager();
        QCOMPARE(storedSelection(), QStringList{"x"});
        QVERIFY(manager_->selectedPlugins().isEmpty());
        // No second select is needed: the kept id shows as soon as a list contains its plug-in.
        loadInstalled({"a", "x"}, 2);
        QCOMPARE(pluginIds(manager_->selectedPlugins()), QStringList{"x"});
    }

    // A stored id whose plug-in was uninstalled elsewhere takes a place without being shown, so the
    // user could neither see nor unselect it. Once the installed list is known to its end, it goes.
    void aSelectedIDThatIsNotInstalledIsDroppedOnceTheWholeListIsKnown() {
        storeSelection(QJsonArray{"a", "b", "gone"});
        start();
        loadInstalled({"a", "b", "c"}, 4); // one more page at the backend
        // "gone" fills the third place, so "c" is turned down. hasReachedMaxSelections still says
        // false here, with two plug-ins shown.
        manager_->select("c");
        deliverQueuedCallsToManager();
        QCOMPARE(pluginIds(manager_->selectedPlugins()), (QStringList{"a", "b"}));
        QVERIFY(!manager_->hasReachedMaxSelections());
        QCOMPARE(storedSelection(), (QStringList{"a", "b", "gone"}));

        // Three plug-ins and this one make the four of the count, so the list is known to its end.
        // "gone" is then dropped from the stored copy too, and "c" fits.
        client_->transport->answer(200, page({"d"}, 4, true));
        awaitTask(manager_->fetchMoreInstalledPlugins());
        deliverQueuedCallsToManager();
        QCOMPARE(storedSelection(), (QStringList{"a", "b"}));
        manager_->select("c");
        deliverQueuedCallsToManager();
        QCOMPARE(pluginIds(manager_->selectedPlugins()), (QStringList{"a", "b", "c"}));
        QVERIFY(manager_->hasReachedMaxSelections());
    }

    void unselectingAnUnselectedIDStillStoresTheSelection() {
        start();
        loadInstalled({"a"}, 1);
        manager_->select("a");
        manager_->resetSelectedPlugins();
        // Reset removes the stored copy while "a" stays selected in memory. No posted calls are
        // run in this test after the load, so the store is written within the calls themselves.
        QCOMPARE(storedSelection(), QStringList{"<none>"});
        // "z" was never selected, yet the call writes the selection in memory, which brings "a"
        // back into the store.
        manager_->unselect("z");
        QCOMPARE(storedSelection(), QStringList{"a"});
    }

    void aResetSelectionIsForgottenByTheNextManagerOnly() {
        start();
        loadInstalled({"a"}, 1);
        manager_->select("a");
        manager_->resetSelectedPlugins();
        deliverQueuedCallsToManager();
        QCOMPARE(pluginIds(manager_->selectedPlugins()), QStringList{"a"});

        const auto next = makeManager(defaults_);
        // "a" is installed for the second manager too, so its empty selection comes from the reset
        // and not from a missing plug-in.
        client_->transport->answer(200, page({"a"}, 1, true));
        awaitTask(next->refreshInstalledPlugins());
        deliverQueuedCallsToManager();
        QVERIFY(next->selectedPlugins().isEmpty());
    }

    // Only a change from no plug-in model to one loads the installed list.
    void eachNewPluginModelLoadsTheInstalledList() {
        start();
        setModels(false);
        QCOMPARE(requestCount("/aip/p"), 0);
        setModels(true, 200, page({"a"}, 1, true));
        QCOMPARE(requestCount("/aip/p"), 1);
        // The manager starts this load by itself and setModels does not await it, hence the wait.
        QTRY_COMPARE_WITH_TIMEOUT(pluginIds(manager_->installedPlugins()), QStringList{"a"},
                                  TestSupport::eventWaitMs);
        // From a plug-in model to another such list, then to none: neither step may load, so the
        // count stays at 1.
        setModels(true);
        setModels(false);
        QCOMPARE(requestCount("/aip/p"), 1);
        QVERIFY(logger_->calls().empty());

        // The second change from none to one loads again. This load fails, which is logged once
        // and leaves the list of the first load in place.
        setModels(true, 500, R"({"detail": "down"})");
        QCOMPARE(requestCount("/aip/p"), 2);
        QTRY_COMPARE_WITH_TIMEOUT(logger_->lines(), QStringList{"error: Unable to refresh installed plugins"},
                                  TestSupport::eventWaitMs);
        QCOMPARE(pluginIds(manager_->installedPlugins()), QStringList{"a"});
        QVERIFY(!logger_->calls().front().error.isEmpty());
    }

    // The automatic load of the installed list was asked for before the user installed a plug-in;
    // its page, without the plug-in, comes after the install ended or in the same turn. Neither may
    // drop the new plug-in from the installed list or from the selection.
    void aListReadBeforeAnInstallDoesNotUndoIt_data() {
        QTest::addColumn<bool>("sameTurn");
        QTest::newRow("page after the install") << false;
        QTest::newRow("page in the install's turn") << true;
    }
    void aListReadBeforeAnInstallDoesNotUndoIt() {
        QFETCH(bool, sameTurn);
        const auto transport = client_->transport;
        start();
        loadStore({"n"});
        // From here requests wait in held, in the order sent, until answered by index: 0 is the
        // models list, 1 the installed list, 2 the install. That lets the test choose which answer
        // arrives first.
        transport->holdRequestsTo();
        auto fetch = models_->fetchModels(true);
        QTRY_COMPARE_WITH_TIMEOUT(transport->held.size(), 1, TestSupport::eventWaitMs);
        transport->answerHeld(0, models(true));
        awaitTask(std::move(fetch));
        QTRY_COMPARE_WITH_TIMEOUT(transport->held.size(), 2, TestSupport::eventWaitMs); // the installed list
        auto installing = manager_->install("n");
        QTRY_COMPARE_WITH_TIMEOUT(transport->held.size(), 3, TestSupport::eventWaitMs);
        if (sameTurn) {
            // Both answers are decoded on the worker pool, the page's first, and both are in hand
            // before either caller resumes: the page's list is still on its way to the manager when
            // the install resumes.
            QThreadPool *pool = QThreadPool::globalInstance();
            // With a single thread the decoding runs strictly in the order queued.
            const int threads = pool->maxThreadCount();
            pool->setMaxThreadCount(1);
            transport->answerHeld(1, page({"a"}, 1, true));
            transport->answerHeld(2, pluginJson("n", true).toUtf8());
            // This turn hands the answers to the pool. waitForDone then blocks without running the
            // event loop, so no caller resumes in between.
            QCoreApplication::sendPostedEvents();
            pool->waitForDone();
            // The global pool is shared by the whole process, so its size is put back for later
            // tests.
            pool->setMaxThreadCount(threads);
        } else {
            transport->answerHeld(2, pluginJson("n", true).toUtf8());
        }
        awaitTask(std::move(installing));
        // The install has ended by now, so this page without "n" is out of date when it arrives.
        if (!sameTurn)
            transport->answerHeld(1, page({"a"}, 1, true));
        deliverQueuedCallsToManager();
        QCOMPARE(storedSelection(), QStringList{"n"});
        QVERIFY(pluginIds(manager_->installedPlugins()).contains("n"));
        QCOMPARE(pluginIds(manager_->selectedPlugins()), QStringList{"n"});

        // A load cut short by the install is read again.
        if (!sameTurn) {
            // The fourth held request is the repeated load. Its answer holds both plug-ins, and
            // the list ends as a, n.
            QTRY_COMPARE_WITH_TIMEOUT(transport->held.size(), 4, TestSupport::eventWaitMs);
            transport->answerHeld(3, page({"a", "n"}, 2, true));
            QTRY_COMPARE_WITH_TIMEOUT(pluginIds(manager_->installedPlugins()), (QStringList{"a", "n"}),
                                      TestSupport::eventWaitMs);
        }
        QCOMPARE(pluginIds(manager_->selectedPlugins()), QStringList{"n"});
        QVERIFY(logger_->calls().empty());
    }

    // Logout while the automatic load of the installed list waits for its answer: the load ends
    // cancelled, which is no failure.
    void aBackgroundLoadCutShortLogsNoError() {
        // A client of its own, with no store given to the manager. The manager is declared after
        // client and provider, so it is destroyed before them.
        TarvikTest::ScriptedClient heldClient;
        const auto held = heldClient.transport;
        held->holdRequestsTo();
        const auto provider = std::make_shared<ModelsProvider>(heldClient.api);
        auto manager =
            std::make_unique<PluginManager>(heldClient.api, provider, nullptr, Logging::Log(logger_));
        auto fetch = provider->fetchModels(true);
        QTRY_COMPARE_WITH_TIMEOUT(held->held.size(), 1, TestSupport::eventWaitMs);
        held->answerHeld(0, models(true));
        awaitTask(std::move(fetch));
        QTRY_COMPARE_WITH_TIMEOUT(held->held.size(), 2, TestSupport::eventWaitMs);
        // Makes sure the request left waiting is the installed list before the manager is shut
        // down.
        QVERIFY(held->held[1]->request.url.path().endsWith("/aip/p"));
        manager->shutdown();
        // The cancellation must have run its course before the log is looked at, or an error
        // logged late would go unseen.
        TestSupport::drainEvents();
        QVERIFY(logger_->calls().empty());
    }

    void afterShutdownNothingIsStoredOrLoaded() {
        start();
        loadInstalled({"a"}, 1);
        manager_->shutdown();
        // "a" is installed, so it would be selected and stored if the manager were still running.
        manager_->select("a");
        deliverQueuedCallsToManager();
        QVERIFY(manager_->selectedPlugins().isEmpty());
        QCOMPARE(storedSelection(), QStringList{"<none>"});
        // No answer is queued for either call: both must end with the cancellation.
        QVERIFY_THROWS_EXCEPTION(Platform::CancelledError, awaitTask(manager_->refreshInstalledPlugins()));
        QVERIFY_THROWS_EXCEPTION(Platform::CancelledError, awaitTask(manager_->install("a")));
    }
};

// The .moc include below is needed because the Q_OBJECT class is declared in a source file and not
// in a header.
VANTREL_TEST_CLASS(PluginManagerTest)
#include "PluginManagerTest.moc"
