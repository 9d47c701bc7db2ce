// The plug-in screens' models over a plug-in service whose calls end when the test says: the
// selection rule and where the selection goes, the content each screen shows, the store's refresh,
// paging, installing and its authentication gate, and overlapping refreshes that end out of order.
#include "Support/RecordingLogger.h"
#include "Support/ScriptedPluginService.h"
#include "Support/TestMain.h"
#include "TVKMarkdown/Views/LinkPolicy.h"
#include "Tarvik/ConversationCoordinatorFixture.h"
#include "Tarvik/DomainServices.h"
#include "Vantrel/SharedServices.h"
#include "Vantrel/UI/Blocking/ServiceLinks.h"
#include "Vantrel/UI/Main/LoggedInScreens.h"
#include "Vantrel/UI/Plugins/PluginSelectionViewModel.h"
#include "Vantrel/UI/Plugins/PluginStoreViewModel.h"

#include <QCoreApplication>
#include <QSignalSpy>

using PluginsTest::Gate;
using PluginsTest::ScriptedPluginService;
using Content = Vantrel::PluginListLoads::Content;
using PluginAuth = Tarvik::Plugin::Auth;

namespace {

// The plug-ins the coordinator's next message carries.
QStringList carriedIDs(const Tarvik::ConversationCoordinator &coordinator) {
    // The coordinator's ID list is optional. An absent list reads as empty here, so an isEmpty()
    // check on the result does not tell "no list" from "an empty list".
    return coordinator.conversation().configuration.pluginIDs.value_or(QList<QString>{});
}

} // namespace

// Qt Test runs init() before and cleanup() after each test function and each data row, so the
// fixture, service and logger are new every time, while the container lives as long as the test
// object and has its entries replaced. A test sets the service's values, makes a model through
// makeSelection() or makeStore(), acts on it, and ends a waiting call through its gate, with
// settle() to let the result arrive.
class PluginViewModelsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TarvikTest::CoordinatorFixture> fixture;
    // Shared with the container: the models resolve this same object, so what a test sets on it
    // reaches them and their calls are recorded in it.
    std::shared_ptr<ScriptedPluginService> service;
    std::shared_ptr<TestSupport::RecordingLogger> logger;
    Platform::Container container;
    const QUrl webInterface{QStringLiteral("https://web.vantrel.example/")};
    // The links the screens handed to the browser.
    QList<QUrl> opened;

    // Resolves at the moment of the call, so the overrides made in init() must already be in
    // place.
    Vantrel::PluginSelectionViewModel::Dependencies selectionDependencies() {
        return Vantrel::PluginSelectionViewModel::Dependencies::resolve(container);
    }
    std::unique_ptr<Vantrel::PluginSelectionViewModel>
    makeSelection(std::shared_ptr<Tarvik::ConversationCoordinator> coordinator = nullptr) {
        // A test that looks at what the next message carries passes its own coordinator and keeps
        // it; the others get a new one over a new conversation.
        if (!coordinator)
            coordinator = fixture->coordinator(TarvikTest::newConversation());
        auto model =
            std::make_unique<Vantrel::PluginSelectionViewModel>(selectionDependencies(), coordinator);
        // Runs what construction queued, so the model holds the service's values when the test
        // receives it, and a signal spy attached afterwards does not count that first delivery.
        PluginsTest::deliverQueuedCalls();
        return model;
    }
    std::unique_ptr<Vantrel::PluginStoreViewModel> makeStore() {
        // The factory is itself a resolved object, hence the dereference before the call. It
        // returns a raw pointer, which the unique_ptr owns from here on.
        std::unique_ptr<Vantrel::PluginStoreViewModel> model(
            (*container.resolve(Vantrel::pluginStoreFactoryKey))(nullptr));
        PluginsTest::deliverQueuedCalls();
        return model;
    }
    // A gate's wait resumes on a queued call; the model's end steps follow on the same turns.
    void settle() { PluginsTest::deliverQueuedCalls(); }

private slots:
    void init() {
        fixture = std::make_unique<TarvikTest::CoordinatorFixture>();
        service = std::make_shared<ScriptedPluginService>();
        logger = std::make_shared<TestSupport::RecordingLogger>();
        // The screens' factories as the app registers them, each test's anew over its services.
        Vantrel::registerLoggedInScreens(container);
        // The overrides come after registerLoggedInScreens(), so nothing registered there can take
        // the place of the scripted service, the recording logger or the test's address.
        container.override(Tarvik::pluginServiceKey, service);
        container.override(Vantrel::logKey, std::make_shared<Logging::Log>(logger));
        container.override(Vantrel::webInterfaceKey, std::make_shared<QUrl>(webInterface));
        opened.clear();
        container.override(Vantrel::linkPolicyKey,
                           std::make_shared<TVKMarkdown::LinkPolicy>([this](const QUrl &url) {
                               // Recording the address instead of opening it lets a test compare
                               // the exact links a screen handed over, and their order.
                               opened << url;
                               return true;
                           }));
    }
    void cleanup() {
        // Calls still waiting end as cancelled, before the service goes.
        for (const auto &gate : service->gates)
            gate->fail();
        // The failed calls resume on queued turns; running those turns here lets them finish while
        // the fixture still exists.
        settle();
        fixture.reset();
    }

    // --- The selection ---

    void theSelectionRule_data() {
        QTest::addColumn<QStringList>("selected");
        // This value goes into the service's reachedMax, which is set separately from the selected
        // list. The publications column counts the selectedPluginIDsChanged signals that the tap
        // itself sends.
        QTest::addColumn<bool>("full");
        QTest::addColumn<QString>("tapped");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<int>("publications");

        QTest::newRow("select with room") << QStringList{"a"} << false << "b" << QStringList{"select b"} << 0;
        // The tap on "d" leads to no service call, but the model signals twice although its list
        // ends as it began. In the other rows the tap publishes nothing.
        QTest::newRow("refused at the maximum")
            << QStringList{"a", "b", "c"} << true << "d" << QStringList{} << 2;
        // "b" is already selected, so the tap takes it out: reaching the maximum blocks additions,
        // not removals.
        QTest::newRow("deselect at the maximum")
            << QStringList{"a", "b", "c"} << true << "b" << QStringList{"unselect b"} << 0;
        QTest::newRow("deselect the last")
            << QStringList{"a"} << false << "a" << QStringList{"unselect a"} << 0;
    }
    // In "select with room", "a" is selected and "b" is tapped: the service gets "select b" within
    // the toggle() call, no signal is sent, and the model's list is still just "a", because the
    // test publishes no new selection from the service.
    void theSelectionRule() {
        QFETCH(QStringList, selected);
        QFETCH(bool, full);
        QFETCH(QString, tapped);
        QFETCH(QStringList, calls);
        QFETCH(int, publications);
        service->installed.set(PluginsTest::plugins({"a", "b", "c", "d"}));
        service->selected.set(PluginsTest::plugins(selected));
        service->reachedMax.set(full);
        auto model = makeSelection();
        // Attached after makeSelection() has delivered the first values, so the count covers the
        // tap alone.
        QSignalSpy published(model.get(), &Vantrel::PluginSelectionViewModel::selectedPluginIDsChanged);
        // Drops whatever was recorded while the model was made, so the comparison below sees the
        // tap's calls only.
        service->calls.clear();

        model->toggle(tapped);

        QCOMPARE(service->calls, calls);
        QCOMPARE(published.size(), publications);
        // Only the manager's next selection changes the marks.
        QCOMPARE(QStringList(model->selectedPluginIDList()), selected);
    }

    void aWholeNewSetGoesOverEachChangedID() {
        service->installed.set(PluginsTest::plugins({"a", "b", "c"}));
        service->selected.set(PluginsTest::plugins({"a", "b"}));
        auto model = makeSelection();
        // The old set is a, b and the new one b, c: "c" is new and gets selected, "a" is missing
        // and gets unselected, and "b", in both, causes no call. The comparison also fixes the
        // order, with the selecting call first.
        model->changeSelection({"b", "c"});
        QCOMPARE(service->calls, (QStringList{"select c", "unselect a"}));
    }

    void theSelectionGoesToTheCoordinatorAtCreationAndOnEachChange() {
        auto coordinator = fixture->coordinator(TarvikTest::newConversation());
        // A selection from before the model exists. Had the model merely added to it or waited for
        // the next change, "old" would still be carried below.
        coordinator->select(PluginsTest::plugins({"old"}));
        service->selected.set(PluginsTest::plugins({"a"}));
        auto model = makeSelection(coordinator);
        QCOMPARE(carriedIDs(*coordinator), QStringList{"a"});

        service->selected.set(PluginsTest::plugins({"a", "b"}));
        PluginsTest::deliverQueuedCalls();
        QCOMPARE(carriedIDs(*coordinator), (QStringList{"a", "b"}));
        // An empty selection must be passed on like any other; skipping it would leave a and b in
        // the next message.
        service->selected.set({});
        PluginsTest::deliverQueuedCalls();
        QVERIFY(carriedIDs(*coordinator).isEmpty());

        // Gone with its model: later selections reach the coordinator no more.
        model.reset();
        // The coordinator carries nothing at this point, so a subscription that outlived the model
        // would show up as "c".
        service->selected.set(PluginsTest::plugins({"c"}));
        PluginsTest::deliverQueuedCalls();
        QVERIFY(carriedIDs(*coordinator).isEmpty());
    }

    void theSelectionsContent() {
        auto model = makeSelection();
        QCOMPARE(model->content(), Content::Empty); // before the first refresh

        model->refresh();
        QCOMPARE(model->content(), Content::Spinner);
        // The refresh waits at a gate until the test ends it, which is why the spinner could be
        // checked in between. The error appears only once settle() has run the queued
        // continuation.
        service->nextGate()->fail();
        settle();
        QCOMPARE(model->content(), Content::Error);
        QCOMPARE(logger->lines(), QStringList{"error: Unable to refresh installed plugins"});

        model->refresh(); // "Retry" clears the error and shows the spinner again
        QCOMPARE(model->content(), Content::Spinner);
        service->nextGate()->succeed();
        settle();
        QCOMPARE(model->content(), Content::Empty);

        // The list is filled by publishing a new value from the service, not by a refresh result,
        // so the model has rows before the next refresh begins.
        service->installed.set(PluginsTest::plugins({"a"}));
        PluginsTest::deliverQueuedCalls();
        model->refresh(); // a refresh over a list keeps the list, and its failure only logs
        QCOMPARE(model->content(), Content::List);
        service->nextGate()->fail();
        settle();
        QCOMPARE(model->content(), Content::List);
    }

    void theNoticeFollowsTheManagersMaximum() {
        service->installed.set(PluginsTest::plugins({"a", "b", "c", "d"}));
        service->selected.set(PluginsTest::plugins({"a", "b"}));
        auto model = makeSelection();
        QVERIFY(!model->hasReachedMaxSelections());
        // The selection and the maximum are separate values at the service, so both are set before
        // the queued calls are delivered and the model is read.
        service->selected.set(PluginsTest::plugins({"a", "b", "c"}));
        service->reachedMax.set(true);
        PluginsTest::deliverQueuedCalls();
        QVERIFY(model->hasReachedMaxSelections());
    }

    void theStoreIsMadeOnFirstReadAndKept() {
        auto model = makeSelection();
        auto *store = model->pluginStoreViewModel();
        QVERIFY(store);
        // Compares pointers: a second read must return the same object, since a newly made store
        // would start without the state of the first.
        QCOMPARE(model->pluginStoreViewModel(), store);
    }

    // --- Refreshes and pages, on both screens ---

    // Two refreshes overlap and the first ends first: the flag stays until the second ends, so the
    // fetch-more row cannot come back meanwhile; the later refresh decides the outcome.
    void onlyTheLatestRefreshEndsTheRefreshing_data() {
        QTest::addColumn<bool>("store");
        QTest::newRow("selection") << false;
        QTest::newRow("store") << true;
    }
    void onlyTheLatestRefreshEndsTheRefreshing() {
        QFETCH(bool, store);
        // Both lists report a further page, so the same steps work for either screen and the row
        // is present before the refreshes start. Without that, its absence later would prove
        // nothing.
        service->hasMoreInstalled.set(true);
        service->hasMoreAvailable.set(true);
        // Holds whichever model the row asks for through their common base QObject, so the steps
        // after the branch need no knowledge of the screen.
        std::unique_ptr<QObject> owner;
        Vantrel::PluginListLoads *loads = nullptr;
        std::function<bool()> showsFetchMoreRow;
        if (store) {
            auto model = makeStore();
            loads = model->loads();
            // The lambda keeps a plain pointer. It stays valid after the move below, because
            // moving a unique_ptr hands over ownership and leaves the object where it is.
            showsFetchMoreRow = [m = model.get()] { return m->showsFetchMoreRow(); };
            owner = std::move(model);
        } else {
            auto model = makeSelection();
            loads = model->loads();
            showsFetchMoreRow = [m = model.get()] { return m->showsFetchMoreRow(); };
            owner = std::move(model);
        }
        QVERIFY(showsFetchMoreRow());

        loads->refresh();
        loads->refresh();
        QVERIFY(!showsFetchMoreRow());
        // Gates come out in the order the calls were made, so the first one belongs to the refresh
        // that has been superseded.
        auto first = service->nextGate();
        auto second = service->nextGate();
        first->fail();
        settle();
        QVERIFY(loads->isRefreshing());
        QVERIFY(!showsFetchMoreRow());
        // The first refresh did fail, but a later one is running, so its failure must not surface
        // as the screen's error.
        QVERIFY(!loads->refreshError());

        second->succeed();
        settle();
        QVERIFY(!loads->isRefreshing());
        QVERIFY(!loads->refreshError());
        QVERIFY(showsFetchMoreRow());
    }

    void aFailedPageLeavesTheRefreshErrorAlone() {
        // A further page has to be on offer, and one row is already listed, so the failure can be
        // seen to leave the list showing.
        service->hasMoreAvailable.set(true);
        service->available.set(PluginsTest::plugins({"a"}));
        auto store = makeStore();
        store->fetchMore();
        QVERIFY(store->loads()->isFetchingMore());
        service->nextGate()->fail();
        settle();
        QVERIFY(!store->loads()->isFetchingMore());
        // A failed page is logged but not stored as a refresh error.
        QVERIFY(!store->loads()->refreshError());
        QCOMPARE(store->content(), Content::List);
        QCOMPARE(logger->lines(), QStringList{"error: Unable to fetch more available plugins"});
    }

    // --- The store ---

    void theStoresContentInOrder() {
        auto store = makeStore();
        // Before its first refresh the store shows nothing at all, unlike the selection, which
        // starts as Empty.
        QCOMPARE(store->content(), Content::Nothing);
        store->refresh();
        QCOMPARE(store->content(), Content::Spinner);
        // A refresh that succeeds with an empty result is what sets hasNoPlugins(); an empty list
        // before that is not taken to mean there are none.
        service->nextGate()->succeed({});
        settle();
        QVERIFY(store->hasNoPlugins());
        QCOMPARE(store->content(), Content::Empty);

        // The error comes before "No plugins available", which a failure does not clear.
        store->refresh();
        service->nextGate()->fail();
        settle();
        QVERIFY(store->hasNoPlugins());
        QCOMPARE(store->content(), Content::Error);
        QCOMPARE(logger->lines(), QStringList{"error: Unable to refresh available plugins"});

        store->refresh();
        // The service publishes a list while the refresh still waits at its gate, which puts the
        // list and the spinner in competition.
        service->available.set(PluginsTest::plugins({"a"}));
        PluginsTest::deliverQueuedCalls();
        QCOMPARE(store->content(), Content::List); // the list wins over the running refresh
        service->nextGate()->succeed(PluginsTest::plugins({"a"}));
        settle();
        // The flag from the earlier empty result is cleared once a refresh brings a plug-in.
        QVERIFY(!store->hasNoPlugins());
    }

    // Plug-ins with no authentication or a service key install at once. The other three kinds open
    // the alert instead.
    void theInstallGate_data() {
        QTest::addColumn<PluginAuth>("auth");
        QTest::addColumn<bool>("installs");
        QTest::newRow("none") << PluginAuth::none << true;
        QTest::newRow("service key") << PluginAuth::serviceHTTP << true;
        QTest::newRow("oauth") << PluginAuth::oauth << false;
        QTest::newRow("user key") << PluginAuth::userHTTP << false;
        QTest::newRow("unsupported") << PluginAuth::unsupported << false;
    }
    void theInstallGate() {
        QFETCH(PluginAuth, auth);
        QFETCH(bool, installs);
        service->available.set({PluginsTest::plugin("p", auth)});
        auto store = makeStore();
        store->requestInstall("p");
        // For a gated plug-in the expected list is empty, which also shows that making the store
        // starts no refresh by itself.
        QCOMPARE(service->calls, installs ? QStringList{"install p"} : QStringList{});
        QCOMPARE(store->showsAuthRequiredAlert(), !installs);
        // A gated request must not mark the plug-in as updating: no call was made whose end could
        // clear the mark.
        QCOMPARE(store->updatingPluginIDs().contains("p"), installs);
        // Uninstalling is never gated.
        store->uninstall("p");
        // In the rows that install, the install call is still waiting here, so the last entry is
        // compared rather than the whole list; cleanup() ends both calls.
        QCOMPARE(service->calls.last(), QStringLiteral("uninstall p"));
    }

    void theAlertOpensOnlyTheConfiguredWebInterface() {
        auto malicious = PluginsTest::plugin("p", PluginAuth::oauth);
        // The plug-in's own data carries a different address, so the comparison with webInterface
        // shows that the opened link comes from the configuration and not from the plug-in.
        malicious.logoURL = QUrl(QStringLiteral("https://evil.example/login"));
        service->available.set({malicious});
        auto store = makeStore();
        store->requestInstall("p");
        store->closeAuthRequiredAlert(); // "Cancel"
        QVERIFY(!store->showsAuthRequiredAlert());
        QVERIFY(opened.isEmpty());

        store->requestInstall("p");
        store->openWebInterface();
        QCOMPARE(opened, QList<QUrl>{webInterface});
        // Opening the web page closes the alert as well, and neither way out of it installs
        // anything.
        QVERIFY(!store->showsAuthRequiredAlert());
        QVERIFY(service->calls.isEmpty());
    }

    void theUpdatingSetIsClearedWhateverTheOutcome_data() {
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<bool>("install");
        QTest::newRow("install succeeds") << true << true;
        QTest::newRow("install fails") << false << true;
        QTest::newRow("uninstall succeeds") << true << false;
        QTest::newRow("uninstall fails") << false << false;
    }
    void theUpdatingSetIsClearedWhateverTheOutcome() {
        QFETCH(bool, succeeds);
        QFETCH(bool, install);
        // The plug-in starts in the state opposite to the one the call brings about: not installed
        // for an install, installed for an uninstall.
        service->available.set({PluginsTest::plugin("p", PluginAuth::none, !install)});
        auto store = makeStore();
        install ? store->install("p") : store->uninstall("p");
        QCOMPARE(store->updatingPluginIDs(), QSet<QString>{"p"});
        // The row's role must agree with the set, because the list draws its cells from the
        // model's roles.
        QVERIFY(store->plugins()
                    ->data(store->plugins()->index(0), Vantrel::PluginListModel::UpdatingRole)
                    .toBool());

        auto gate = service->nextGate();
        // Both outcomes have to pass through the same clearing step; if a failure skipped it, the
        // cell would stay marked as updating.
        succeeds ? gate->succeed({PluginsTest::plugin("p", PluginAuth::none, install)}) : gate->fail();
        settle();
        QVERIFY(store->updatingPluginIDs().isEmpty());
        QVERIFY(!store->plugins()
                     ->data(store->plugins()->index(0), Vantrel::PluginListModel::UpdatingRole)
                     .toBool());
        const QString failure =
            install ? "error: Unable to install plugin" : "error: Unable to uninstall plugin";
        QCOMPARE(logger->lines(), succeeds ? QStringList{} : QStringList{failure});
    }

    // --- The rows ---

    void aPageAddsRowsAndKeepsTheOthers() {
        Vantrel::PluginListModel rows;
        rows.setPlugins(PluginsTest::plugins({"a", "b"}));
        // The spies come after the first fill, so the signals of loading a and b are not counted.
        QSignalSpy reset(&rows, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
        // The new list begins with the rows already held, so "c" arrives as one insertion. A reset
        // would make an attached view rebuild its rows.
        rows.setPlugins(PluginsTest::plugins({"a", "b", "c"}));
        QCOMPARE(reset.size(), 0);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(rows.rowCount(), 3);
        // This list does not continue the old one, so it is replaced by a model reset.
        rows.setPlugins(PluginsTest::plugins({"c"}));
        QCOMPARE(reset.size(), 1);
    }

    void onlyAllowedLogoAddressesAreShown_data() {
        QTest::addColumn<QString>("logo");
        QTest::addColumn<bool>("shown");
        QTest::newRow("https") << "https://cdn.example/logo.svg" << true;
        // Port 9 differs from the backend's 47110 set in the test, so plain http is accepted for
        // this host without the ports having to match.
        QTest::newRow("http to this device") << "http://127.0.0.1:9/images/logo.png" << true;
        QTest::newRow("http elsewhere") << "http://cdn.example/logo.png" << false;
        QTest::newRow("file") << "file:///etc/hostname" << false;
        QTest::newRow("resource") << "qrc:/Vantrel/Main.qml" << false;
        QTest::newRow("data") << "data:image/svg+xml;base64,PHN2Zy8+" << false;
        QTest::newRow("none") << "" << false;
    }
    void onlyAllowedLogoAddressesAreShown() {
        QFETCH(QString, logo);
        QFETCH(bool, shown);
        // The tests' backend is the emulator, reached over http.
        Vantrel::ServiceLinks::setBackendOrigin(QUrl(QStringLiteral("http://127.0.0.1:47110")));
        // The "none" row stands for a plug-in without any logo, so it passes an absent value
        // rather than an empty QUrl.
        const std::optional<QUrl> url = logo.isEmpty() ? std::nullopt : std::optional(QUrl(logo));
        // An address that may not be shown comes back as an empty URL.
        QCOMPARE(Vantrel::shownLogoURL(url).isEmpty(), !shown);
    }
};

// The .moc include that follows is needed because a class with Q_OBJECT is declared in a source
// file instead of a header.
VANTREL_TEST_CLASS(PluginViewModelsTest)
#include "PluginViewModelsTest.moc"
