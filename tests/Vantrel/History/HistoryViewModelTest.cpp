// The history's view model over the real repository, coordinators and provider, the backend
// scripted: what it shows (the list, "No chats", history off), sections published once per turn,
// the paging state and its one page load at a time, opening a conversation, the recent untitled
// conversation that gets a title, unknown ids, the row actions and the rows' cell view models with
// their typed titles.
#include "Vantrel/UI/History/HistoryViewModel.h"
#include "HistoryBackend.h"
#include "HistoryConversations.h"
#include "Support/Await.h"
#include "Vantrel/Main/MainFixture.h"
#include "Vantrel/UI/History/HistoryCellViewModel.h"
#include "Vantrel/UI/History/HistoryListController.h"
#include "Vantrel/UI/History/HistoryListModel.h"

#include <QAbstractItemModelTester>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>

#include <functional>

using namespace HistoryTest;
using MainTest::MainFixture;
using TarvikTest::drainEvents;
using TestSupport::awaitTask;
using Vantrel::HistoryViewModel;

namespace {

using RepositoryState = Tarvik::ConversationRepository::FetchState;

// The fixture with the backend's list served and the clock at noon in Berlin on 18 March 2026.
struct HistoryWorld {
    MainFixture f;
    HistoryBackend backend;

    HistoryWorld() {
        backend.serve(*f.transport);
        f.sharedClock->advance(std::chrono::milliseconds(berlin(2026, 3, 18).toMSecsSinceEpoch() -
                                                         f.sharedClock->now().toMSecsSinceEpoch()));
    }

    std::unique_ptr<HistoryViewModel> history() {
        auto model = std::make_unique<HistoryViewModel>(HistoryViewModel::Dependencies::resolve(f.services));
        drainEvents();
        return model;
    }
    // n conversations "C<i>" (remote ids), an hour apart going back from 11:00.
    void listed(int n, std::function<std::optional<QString>(int)> title = {}) {
        for (int i = 0; i < n; ++i)
            backend.list.append({QStringLiteral("C%1").arg(i),
                                 title ? title(i) : std::optional<QString>(QStringLiteral("Chat %1").arg(i)),
                                 berlin(2026, 3, 18, 11).addSecs(-3600 * i)});
    }
    void refresh() {
        awaitTask(f.repository->refreshConversationList());
        drainEvents();
    }
    qsizetype pageRequests() const {
        return f.transport->requestsTo(QStringLiteral("/conversations")).size();
    }
};

QStringList titlesOf(const HistoryViewModel &history) {
    QStringList titles;
    for (const auto &section : history.sections())
        for (const auto &item : section.items)
            titles << section.title + "/" + item.conversationID;
    return titles;
}

// The sections as the straightforward rebuild makes them from the view model's list at the clock's
// day, for the search text; and the list model's rows as those sections' items, each
// "<section>/<conversation>:<preview>". The rows are returned.
QStringList checkSectionsAreAFullRebuild(const HistoryViewModel &history, const Platform::Clock &clock,
                                         const std::optional<QString> &search = std::nullopt) {
    const Vantrel::HistoryDateFormatter formatter(QTimeZone(QByteArrayLiteral("Europe/Berlin")));
    const QDate today = formatter.localDate(Tarvik::Instant::fromDateTime(clock.now()));
    const auto rebuilt = Vantrel::historySections(history.conversations(), search, formatter, today);
    QStringList expected;
    for (const auto &section : rebuilt)
        for (const auto &item : section.items)
            expected << section.title + "/" + item.conversationID + ":" +
                            item.searchPreview.value_or(QString());
    [&] { QVERIFY(history.sections() == rebuilt); }();
    QStringList rows;
    const Vantrel::HistoryListModel &model = *history.listModel();
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        rows << model.data(index, Vantrel::HistoryListModel::sectionRole).toString() + "/" +
                    model.data(index, Vantrel::HistoryListModel::conversationIdRole).toString() + ":" +
                    model.data(index, Vantrel::HistoryListModel::searchPreviewRole).toString();
    }
    [&] { QCOMPARE(rows, expected); }();
    return rows;
}

// A local conversation of the given messages (the user's first), listed through the repository.
void listLocally(HistoryWorld &w, const QString &id, std::optional<QString> title, const QDateTime &modified,
                 const QStringList &texts) {
    awaitTask(w.f.repository->update(historyConversation(id, std::move(title), modified, texts), false));
}

} // namespace

class HistoryViewModelTest : public QObject {
    Q_OBJECT

    // Runs what while the workers' one thread is held, so that what it queues there waits; then lets
    // it all through and waits for it.
    static void withTheWorkersHeld(const std::function<void()> &what) {
        QThreadPool *pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        pool->setMaxThreadCount(1);
        QSemaphore gate;
        pool->start([&gate] { gate.acquire(); });
        what();
        gate.release();
        pool->waitForDone();
        pool->setMaxThreadCount(threads);
    }

private slots:
    // "Chat History is off." while history is off, whatever the list holds; with it on, "No chats"
    // while the list is empty and the list once it holds a conversation. Each change is told once.
    void theContentFollowsTheSettingAndTheList() {
        HistoryWorld w;
        w.f.settings->setHistoryEnabled(false);
        auto history = w.history();
        QSignalSpy changed(history.get(), &HistoryViewModel::historyContentChanged);
        const QDateTime modified = berlin(2026, 3, 18, 10);
        const auto list = [&] {
            listLocally(w, QStringLiteral("L1"), QStringLiteral("Lisbon weekend"), modified,
                        {QStringLiteral("Plan it")});
            drainEvents();
        };
        const auto empty = [&] {
            QVERIFY(awaitTask(history->deleteConversation(QStringLiteral("L1"))));
            drainEvents();
        };
        const auto setHistory = [&](bool enabled) {
            w.f.settings->setHistoryEnabled(enabled);
            drainEvents();
        };
        using Content = HistoryViewModel::HistoryContent;
        const std::pair<std::function<void()>, Content> steps[] = {
            {[] {}, HistoryViewModel::HistoryOff},
            {list, HistoryViewModel::HistoryOff},
            {[&] { setHistory(true); }, HistoryViewModel::List},
            {empty, HistoryViewModel::NoChats},
            {list, HistoryViewModel::List},
            {[&] { setHistory(false); }, HistoryViewModel::HistoryOff},
            {empty, HistoryViewModel::HistoryOff},
            {[&] { setHistory(true); }, HistoryViewModel::NoChats},
        };
        Content before = history->historyContent();
        int changes = 0;
        for (const auto &[step, content] : steps) {
            step();
            QCOMPARE(history->historyContent(), content);
            changes += content != before;
            before = content;
            QCOMPARE(changed.size(), changes);
        }
    }

    void fetchStatesFollowTheRepository_data() {
        QTest::addColumn<bool>("hasMore");
        QTest::addColumn<RepositoryState>("state");
        QTest::addColumn<HistoryViewModel::FetchState>("expected");
        QTest::newRow("idle") << true << RepositoryState::idle << HistoryViewModel::Idle;
        QTest::newRow("fetching") << true << RepositoryState::fetching << HistoryViewModel::Fetching;
        QTest::newRow("refresh failed")
            << true << RepositoryState::refreshFailed << HistoryViewModel::FetchFailed;
        QTest::newRow("page failed") << true << RepositoryState::fetchMoreItemsFailed
                                     << HistoryViewModel::FetchFailed;
        // The end wins, even while fetching.
        QTest::newRow("end, fetching") << false << RepositoryState::fetching << HistoryViewModel::NoMoreItems;
        QTest::newRow("end, idle") << false << RepositoryState::idle << HistoryViewModel::NoMoreItems;
    }
    void fetchStatesFollowTheRepository() {
        QFETCH(bool, hasMore);
        QFETCH(RepositoryState, state);
        QFETCH(HistoryViewModel::FetchState, expected);
        QCOMPARE(HistoryViewModel::fetchState(hasMore, state), expected);
    }

    // Keystrokes and lists that come before the rebuild runs make one publication, of the last text.
    void changesInOneTurnPublishOnce() {
        HistoryWorld w;
        w.listed(3);
        auto history = w.history();
        w.refresh();
        QCOMPARE(titlesOf(*history), (QStringList{"Today/C0", "Today/C1", "Today/C2"}));
        QSignalSpy published(history.get(), &HistoryViewModel::sectionsChanged);
        history->updateSearch(QStringLiteral("C"));
        history->updateSearch(QStringLiteral("Ch"));
        history->updateSearch(QStringLiteral("chat 1"));
        QCOMPARE(published.size(), 0);
        drainEvents();
        QCOMPARE(published.size(), 1);
        QCOMPARE(titlesOf(*history), QStringList{"Today/C1"});
        QVERIFY(history->searching());
        history->updateSearch(QString());
        drainEvents();
        QCOMPARE(published.size(), 2);
        QVERIFY(!history->searching());
        QCOMPARE(titlesOf(*history).size(), 3);
    }

    // A search reads a copy of the list; a new list (a new page, a new chat) is searched again.
    void aSearchFollowsANewList() {
        HistoryWorld w;
        w.listed(2);
        auto history = w.history();
        w.refresh();
        history->updateSearch(QStringLiteral("chat"));
        drainEvents();
        QCOMPARE(titlesOf(*history), (QStringList{"Today/C0", "Today/C1"}));
        w.backend.list.prepend(
            {QStringLiteral("N"), QStringLiteral("New chat about tides"), berlin(2026, 3, 18, 11, 30)});
        w.refresh();
        // The new list's search runs on a worker that a loaded machine may start after the drain.
        QTRY_COMPARE_WITH_TIMEOUT(titlesOf(*history), (QStringList{"Today/N", "Today/C0", "Today/C1"}),
                                  TestSupport::eventWaitMs);
    }

    // A search's items that are ready while a newer keystroke waits for its rebuild never show: the
    // worker is held until the first search is queued, then let through before the second keystroke.
    void aStaleSearchNeverPublishes() {
        HistoryWorld w;
        w.listed(3);
        auto history = w.history();
        w.refresh();
        QSignalSpy published(history.get(), &HistoryViewModel::sectionsChanged);
        withTheWorkersHeld([&] {
            history->updateSearch(QStringLiteral("chat 1"));
            QCoreApplication::sendPostedEvents();
        });

        history->updateSearch(QStringLiteral("chat 2"));
        drainEvents();
        QCOMPARE(published.size(), 1);
        QCOMPARE(titlesOf(*history), QStringList{"Today/C2"});
    }

    // Two triggers in one turn (the last row and a row not yet covered) load one page; a failed page
    // may be tried again; at the end nothing more is asked.
    void onePageLoadsAtATime() {
        HistoryWorld w;
        w.listed(45);
        auto history = w.history();
        w.refresh();
        QCOMPARE(history->fetchState(), HistoryViewModel::Idle);
        const qsizetype before = w.pageRequests();
        history->fetchMore();
        history->fetchMore();
        drainEvents();
        QCOMPARE(w.pageRequests(), before + 1);
        QCOMPARE(history->conversations().size(), 40);

        w.backend.failures = 1;
        history->fetchMore();
        drainEvents();
        QCOMPARE(history->fetchState(), HistoryViewModel::FetchFailed);
        history->fetchMore();
        drainEvents();
        QCOMPARE(w.pageRequests(), before + 3);
        QCOMPARE(history->conversations().size(), 45);
        QCOMPARE(history->fetchState(), HistoryViewModel::NoMoreItems);
        history->fetchMore();
        drainEvents();
        QCOMPARE(w.pageRequests(), before + 3);
    }

    // Pages added to the sections one by one give what a rebuild of the whole list gives: a page that
    // goes on with the last section, one that crosses into new days and sections, a page loaded after
    // midnight (every title moves on a day), and one that is no plain tail (the backend's list moved
    // by a new conversation, so the page repeats one already listed).
    void pagedSectionsEqualAFullRebuild() {
        HistoryWorld w;
        // Five hours apart from 11:00 back: a page of 20 spans about four days.
        for (int i = 0; i < 90; ++i)
            w.backend.list.append({QStringLiteral("C%1").arg(i), QStringLiteral("Chat %1").arg(i),
                                   berlin(2026, 3, 18, 11).addSecs(-5 * 3600 * i)});
        auto history = w.history();
        QSignalSpy inserted(history->listModel(), &QAbstractItemModel::rowsInserted);
        w.refresh();
        checkSectionsAreAFullRebuild(*history, *w.f.sharedClock);
        QCOMPARE(history->sections().size(), 5);

        const auto nextPage = [&] {
            history->fetchMore();
            drainEvents();
        };
        nextPage();
        QCOMPARE(history->conversations().size(), 40);
        checkSectionsAreAFullRebuild(*history, *w.f.sharedClock);
        // The page came in as one insert at the end.
        QCOMPARE(inserted.size(), 2);
        QCOMPARE(inserted.last().at(1).toInt(), 20);

        w.f.sharedClock->advance(std::chrono::hours(24));
        nextPage();
        QCOMPARE(history->conversations().size(), 60);
        QCOMPARE(history->sections().first().title, QStringLiteral("Yesterday"));
        checkSectionsAreAFullRebuild(*history, *w.f.sharedClock);

        w.backend.list.prepend(
            {QStringLiteral("N"), QStringLiteral("New chat about tides"), berlin(2026, 3, 19, 9)});
        nextPage();
        QCOMPARE(history->conversations().size(), 79);
        checkSectionsAreAFullRebuild(*history, *w.f.sharedClock);
        nextPage();
        checkSectionsAreAFullRebuild(*history, *w.f.sharedClock);
    }

    // A search publishes what the straightforward rebuild makes of the list, also when a chat changes
    // between two keystrokes or pages arrive while the text is typed: the title first (no preview),
    // else the latest message that holds the text, ignoring case without a locale; clearing the
    // search shows every row again. "found" is what the last text shows.
    void searchesEqualAFullRebuild_data() {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("between");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("title hit") << QStringList{"CHAT 17"} << "" << QStringList{"Yesterday/C17:"};
        // The messages hold the text as well; the title wins.
        QTest::newRow("title before messages") << QStringList{"lisbon"} << "" << QStringList{"Today/L1:"};
        QTest::newRow("latest matching message")
            << QStringList{"tram"} << "" << QStringList{"Today/L1:Take the same tram down the hill."};
        QTest::newRow("an earlier message")
            << QStringList{"Castle"} << ""
            << QStringList{"Today/L1:Where does the tram to the castle leave?"};
        QTest::newRow("kelvin sign") << QStringList{"300 k"} << ""
                                     << QStringList{"Yesterday/K1:The probe reads 300 \u212A."};
        QTest::newRow("accented capitals")
            << QStringList{"CAFÉ"} << "" << QStringList{"Yesterday/K1:Meet at the Café Sol."};
        QTest::newRow("accents count") << QStringList{"cafe"} << "" << QStringList();
        QTest::newRow("a chat changed between keystrokes")
            << QStringList{"s", "su", "sunset"} << "change"
            << QStringList{"Today/L1:Sunset 2 from the viewpoint."};
        QTest::newRow("typed while pages arrive")
            << QStringList{"p", "prompt of", "prompt of c4"} << "page"
            << QStringList{"Today/C4:Prompt of C4",        "2 days ago/C40:Prompt of C40",
                           "2 days ago/C41:Prompt of C41", "2 days ago/C42:Prompt of C42",
                           "2 days ago/C43:Prompt of C43", "2 days ago/C44:Prompt of C44"};
    }
    void searchesEqualAFullRebuild() {
        QFETCH(QStringList, texts);
        QFETCH(QString, between);
        QFETCH(QStringList, found);
        HistoryWorld w;
        w.listed(45);
        auto history = w.history();
        w.refresh();
        QStringList lisbon{"Where does the tram to the castle leave?", "Tram 28 leaves from the square.",
                           "Lisbon has seven hills: is there a TRAM back?",
                           "Take the same tram down the hill."};
        const QDateTime lisbonDate = berlin(2026, 3, 18, 11, 30);
        listLocally(w, QStringLiteral("L1"), QStringLiteral("Lisbon weekend"), lisbonDate, lisbon);
        listLocally(w, QStringLiteral("K1"), std::nullopt, berlin(2026, 3, 17, 9),
                    {QStringLiteral("The probe reads 300 \u212A."), QStringLiteral("Meet at the Café Sol.")});
        drainEvents();
        for (qsizetype typed = 0; typed < texts.size(); ++typed) {
            if (typed > 0 && between == QStringLiteral("change")) {
                lisbon << QStringLiteral("Sunset %1 from the viewpoint.").arg(typed);
                listLocally(w, QStringLiteral("L1"), QStringLiteral("Lisbon weekend"), lisbonDate, lisbon);
            } else if (typed > 0 && between == QStringLiteral("page")) {
                awaitTask(w.f.repository->fetchMoreItems());
            }
            history->updateSearch(texts.at(typed));
            if (typed + 1 < texts.size() && between == QStringLiteral("page"))
                continue; // the next page and keystroke come before this one is shown
            drainEvents();
            checkSectionsAreAFullRebuild(*history, *w.f.sharedClock, texts.at(typed));
        }
        QCOMPARE(checkSectionsAreAFullRebuild(*history, *w.f.sharedClock, texts.last()), found);
        if (between == QStringLiteral("page"))
            QCOMPARE(history->conversations().size(), 47);
        history->updateSearch(QString());
        drainEvents();
        checkSectionsAreAFullRebuild(*history, *w.f.sharedClock);
    }

    // A row taken out (a swipe's deletion) while a search runs on its worker makes the search's plan
    // stale: the search plans again, and the row comes back as long as the list holds it.
    void aRowTakenOutMeanwhilePlansAgain() {
        HistoryWorld w;
        w.listed(3);
        auto history = w.history();
        w.refresh();
        QSignalSpy published(history.get(), &HistoryViewModel::sectionsChanged);
        withTheWorkersHeld([&] {
            history->updateSearch(QStringLiteral("chat"));
            QCoreApplication::sendPostedEvents();
            history->listModel()->removeConversation(QStringLiteral("C1"));
        });
        drainEvents();
        QCOMPARE(published.size(), 1);
        QCOMPARE(checkSectionsAreAFullRebuild(*history, *w.f.sharedClock, QStringLiteral("chat")),
                 (QStringList{"Today/C0:", "Today/C1:", "Today/C2:"}));
    }

    // A keystroke while the list carries out a search's plan stops the plan where it stands: its result
    // never shows, and the next search plans from the rows it left and shows what a full rebuild
    // gives. The first search's plan (100 rows to 11) overruns its piece's time at its first removal,
    // where the next keystroke comes; its later pieces find it stopped.
    void aKeystrokeDuringAPlanStopsIt() {
        HistoryWorld w;
        w.listed(100);
        w.backend.pageSizeOverride = 100;
        auto history = w.history();
        w.refresh();
        Vantrel::HistoryListModel &model = *history->listModel();
        QCOMPARE(model.rowCount(), 100);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy published(history.get(), &HistoryViewModel::sectionsChanged);
        int removals = 0;
        connect(&model, &QAbstractItemModel::rowsRemoved, history.get(), [&] {
            if (++removals > 1)
                return;
            QThread::usleep(std::chrono::microseconds(Vantrel::HistoryListModel::pieceTime).count() + 1000);
            history->updateSearch(QStringLiteral("chat 2"));
        });
        history->updateSearch(QStringLiteral("chat 1"));
        drainEvents();
        QCOMPARE(published.size(), 1);
        QCOMPARE(checkSectionsAreAFullRebuild(*history, *w.f.sharedClock, QStringLiteral("chat 2")).size(),
                 11);
        QVERIFY(removals > 0);
    }

    void selectingMakesTheConversationCurrent() {
        HistoryWorld w;
        w.listed(2);
        auto history = w.history();
        w.refresh();
        w.f.events->clear();
        history->select(QStringLiteral("C1"));
        QCOMPARE(w.f.context->currentCoordinator()->conversation().id, QStringLiteral("C1"));
        QCOMPARE(w.f.context->currentCoordinator(), history->coordinator(QStringLiteral("C1")));
        QCOMPARE(w.f.eventNames(), QStringList{"iOS: Thread: Load Thread"});
    }

    // An id the list does not hold: no coordinator, no cell, deletion false without a request,
    // fetched, and selecting, refreshing and renaming do nothing.
    void unknownIdsDoNothing() {
        HistoryWorld w;
        w.listed(1);
        auto history = w.history();
        w.refresh();
        const auto current = w.f.context->currentCoordinator();
        w.f.events->clear();
        const qsizetype requests = w.f.transport->requests.size();
        const QString unknown = QStringLiteral("nope");
        QCOMPARE(history->coordinator(unknown), nullptr);
        QCOMPARE(history->historyCellViewModel(unknown), nullptr);
        QCOMPARE(history->openPreview(unknown), nullptr);
        QCOMPARE(awaitTask(history->deleteConversation(unknown)), false);
        QVERIFY(history->hasFetched(unknown));
        QVERIFY(!history->canRename(unknown));
        history->select(unknown);
        history->rename(unknown, QStringLiteral("Title"));
        awaitTask(history->refresh(unknown));
        drainEvents();
        QCOMPARE(w.f.context->currentCoordinator(), current);
        QVERIFY(w.f.events->isEmpty());
        QCOMPARE(w.f.transport->requests.size(), requests);
    }

    // The first of the newest five on the backend without a title, or with the backend's "New chat",
    // gets one; "New Chat" is a title; a sixth is never looked at.
    void aRecentUntitledConversationGetsATitle_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("untitled");
        QTest::addColumn<QString>("placeholder");
        QTest::addColumn<bool>("localFirst");
        QTest::addColumn<QString>("generatedFor");
        QTest::newRow("third of three") << 3 << 2 << QString() << false << "C2";
        QTest::newRow("fifth of eight") << 8 << 4 << QString() << false << "C4";
        QTest::newRow("sixth of eight") << 8 << 5 << QString() << false << "";
        QTest::newRow("backend's placeholder") << 3 << 1 << "New chat" << false << "C1";
        QTest::newRow("our own placeholder") << 3 << 1 << "New Chat" << false << "";
        // A conversation not on the backend yet is passed over, untitled as it is.
        QTest::newRow("local one first") << 3 << 2 << QString() << true << "C2";
    }
    void aRecentUntitledConversationGetsATitle() {
        QFETCH(int, count);
        QFETCH(int, untitled);
        QFETCH(QString, placeholder);
        QFETCH(bool, localFirst);
        QFETCH(QString, generatedFor);
        HistoryWorld w;
        w.listed(count, [&](int i) {
            if (i != untitled)
                return std::optional<QString>(QStringLiteral("Chat %1").arg(i));
            return placeholder.isEmpty() ? std::nullopt : std::optional<QString>(placeholder);
        });
        auto history = w.history();
        w.refresh();
        if (localFirst) {
            awaitTask(w.f.repository->update(TarvikTest::newConversation(QStringLiteral("L-1")), false));
            drainEvents();
            QCOMPARE(history->conversations().first().id, QStringLiteral("L-1"));
        }
        history->generateMissingTitle();
        drainEvents();
        QStringList askedFor;
        for (const auto &request : std::as_const(w.f.transport->requests)) {
            if (request.url.path().contains(QStringLiteral("/gen_title/")))
                askedFor << request.url.path().section('/', -1);
        }
        QCOMPARE(askedFor, generatedFor.isEmpty() ? QStringList() : QStringList{generatedFor});
    }

    // The rename field starts with the title or the pending one, else "New Chat"; only a
    // conversation on the backend may be renamed, and the text goes trimmed.
    void renameStartsFromTheTitleState() {
        HistoryWorld w;
        w.listed(1, [](int) { return std::optional<QString>(); });
        auto history = w.history();
        w.refresh();
        const QString id = history->conversations().first().id;
        QVERIFY(history->canRename(id));
        QCOMPARE(history->renameText(id), QStringLiteral("New Chat"));
        w.f.transport->route(QStringLiteral("/conversation/") + *history->conversations().first().remoteId,
                             QByteArray("{\"success\": true}"));
        history->rename(id, QStringLiteral("  Lisbon weekend \n"));
        drainEvents();
        QCOMPARE(history->coordinator(id)->titleState(),
                 Tarvik::TitleState::titled(QStringLiteral("Lisbon weekend")));
        QCOMPARE(history->renameText(id), QStringLiteral("Lisbon weekend"));

        const auto local = TarvikTest::newConversation(QStringLiteral("L-1"));
        awaitTask(w.f.repository->update(local, false));
        drainEvents();
        QVERIFY(!history->canRename(QStringLiteral("L-1")));
        QCOMPARE(history->renameText(QStringLiteral("L-1")), QStringLiteral("New Chat"));
    }

    // A swipe's deletion takes the row out at once and says so; a failed one keeps it.
    void swipeDeletionRemovesTheRowOnlyOnSuccess() {
        HistoryWorld w;
        w.listed(2);
        auto history = w.history();
        w.refresh();
        QSignalSpy finished(history.get(), &HistoryViewModel::swipeDeleteFinished);
        const QString remote = *history->coordinator(QStringLiteral("C0"))->conversation().remoteId;
        w.f.transport->route(QStringLiteral("/conversation/") + remote, QByteArray("{\"success\": false}"));
        history->swipeDelete(QStringLiteral("C0"));
        QVERIFY(finished.wait(TestSupport::eventWaitMs));
        QCOMPARE(finished.last().at(1).toBool(), false);
        QVERIFY(w.f.logger->lines().contains(QStringLiteral("error: Unable to delete conversation")));
        QCOMPARE(history->conversations().size(), 2);

        w.f.transport->route(QStringLiteral("/conversation/") + remote, QByteArray("{\"success\": true}"));
        history->swipeDelete(QStringLiteral("C0"));
        QVERIFY(finished.wait(TestSupport::eventWaitMs));
        QCOMPARE(finished.last().at(1).toBool(), true);
        drainEvents();
        QCOMPARE(titlesOf(*history), QStringList{"Today/C1"});
    }

    // A row's model shows "New Chat" until the coordinator's values arrive on a later turn, then a
    // blank title while one is generated, then the title typed one character per 30 ms with the
    // typing dot after it; a rename shows at once.
    void aGeneratedTitleIsTypedOut() {
        MainFixture f;
        f.storedConversation(QStringLiteral("C-1"), QStringLiteral("R-1"));
        HistoryViewModel history(HistoryViewModel::Dependencies::resolve(f.services));
        drainEvents();
        auto *cell = history.historyCellViewModel(QStringLiteral("C-1"));
        QVERIFY(cell);
        QCOMPARE(history.historyCellViewModel(QStringLiteral("C-1")), cell);
        QCOMPARE(cell->title(), QStringLiteral("New Chat"));
        QVERIFY(!cell->hasLastMessage());
        drainEvents();
        QCOMPARE(cell->lastMessage(), QStringLiteral("Hi"));

        QStringList shown;
        connect(cell, &Vantrel::HistoryCellViewModel::titleChanged, cell, [&] { shown << cell->title(); });
        f.transport->holdRequestsTo(QStringLiteral("/gen_title/R-1"));
        const auto coordinator = history.coordinator(QStringLiteral("C-1"));
        auto generation = coordinator->generateTitle();
        drainEvents();
        QVERIFY(cell->generating());
        QCOMPARE(cell->title(), QStringLiteral(" "));
        f.transport->answerHeld(0, QByteArray(R"({"title": "Rome"})"));
        awaitTask(std::move(generation));
        drainEvents();
        QVERIFY(!cell->generating());
        for (int step = 0; step < 4; ++step) {
            f.sharedClock->advance(Vantrel::HistoryCellViewModel::typingStep);
            drainEvents();
        }
        QCOMPARE(shown, (QStringList{" ", "\u2B24", "R\u2B24", "Ro\u2B24", "Rom\u2B24", "Rome"}));

        shown.clear();
        f.transport->releaseHeld();
        f.transport->route(QStringLiteral("/conversation/R-1"), QByteArray("{\"success\": true}"));
        awaitTask(coordinator->update(QStringLiteral("Paris")));
        drainEvents();
        QCOMPARE(shown, QStringList{"Paris"});
        QCOMPARE(f.sharedClock->pendingSleepers(), 0);
    }

    // A typing that a newer title interrupts writes nothing when its sleep would have ended.
    void anInterruptedTypingLeavesTheNewerTitle() {
        MainFixture f;
        f.storedConversation(QStringLiteral("C-1"), QStringLiteral("R-1"));
        HistoryViewModel history(HistoryViewModel::Dependencies::resolve(f.services));
        drainEvents();
        auto *cell = history.historyCellViewModel(QStringLiteral("C-1"));
        drainEvents();
        const auto coordinator = history.coordinator(QStringLiteral("C-1"));
        f.transport->route(QStringLiteral("/gen_title/R-1"), QByteArray(R"({"title": "Rome"})"));
        awaitTask(coordinator->generateTitle());
        drainEvents();
        f.sharedClock->advance(Vantrel::HistoryCellViewModel::typingStep);
        drainEvents();
        QCOMPARE(cell->title(), QStringLiteral("R\u2B24"));

        f.transport->route(QStringLiteral("/conversation/R-1"), QByteArray("{\"success\": true}"));
        awaitTask(coordinator->update(QStringLiteral("Paris")));
        drainEvents();
        QCOMPARE(cell->title(), QStringLiteral("Paris"));
        for (int step = 0; step < 6; ++step) {
            f.sharedClock->advance(Vantrel::HistoryCellViewModel::typingStep);
            drainEvents();
        }
        QCOMPARE(cell->title(), QStringLiteral("Paris"));
    }

    // The keyboard that shows over the focused search insets the list by the part of the history it
    // covers (the history at 0,0 390x844 here); a hide of this app's keyboard puts the inset back.
    void theSearchKeyboardInsetsTheList_data() {
        QTest::addColumn<bool>("focused");
        QTest::addColumn<QVariantMap>("info");
        QTest::addColumn<bool>("showing");
        QTest::addColumn<qreal>("inset");
        QTest::addColumn<int>("ms");
        using Key = QLatin1String;
        const QRectF bottom(0, 544, 390, 300);
        const QVariantMap local{{Key(Styleguide::KeyboardInfoKey::isLocal), 1},
                                {Key(Styleguide::KeyboardInfoKey::frameEnd), bottom},
                                {Key(Styleguide::KeyboardInfoKey::animationDuration), 0.25}};
        const auto without = [&local](const char *key) {
            QVariantMap info = local;
            info.remove(Key(key));
            return info;
        };
        const auto with = [&local](const char *key, const QVariant &value) {
            QVariantMap info = local;
            info.insert(Key(key), value);
            return info;
        };
        QTest::newRow("over the bottom") << true << local << true << 300.0 << 250;
        QTest::newRow("no is-local flag")
            << true << without(Styleguide::KeyboardInfoKey::isLocal) << true << 300.0 << 250;
        QTest::newRow("no duration") << true << without(Styleguide::KeyboardInfoKey::animationDuration)
                                     << true << 300.0
                                     << Vantrel::HistoryListController::defaultKeyboardAnimationMs;
        QTest::newRow("wider than the view")
            << true << with(Styleguide::KeyboardInfoKey::frameEnd, QRectF(-100, 744, 900, 400)) << true
            << 100.0 << 250;
        QTest::newRow("below the view")
            << true << with(Styleguide::KeyboardInfoKey::frameEnd, QRectF(0, 844, 390, 300)) << true << 0.0
            << 250;
        QTest::newRow("search not focused") << false << local << true << 120.0 << 100;
        QTest::newRow("another app's")
            << true << with(Styleguide::KeyboardInfoKey::isLocal, 0) << true << 120.0 << 100;
        QTest::newRow("no end frame")
            << true << without(Styleguide::KeyboardInfoKey::frameEnd) << true << 120.0 << 100;
        QTest::newRow("hide, not focused") << false << local << false << 0.0 << 250;
        QTest::newRow("hide, another app's")
            << false << with(Styleguide::KeyboardInfoKey::isLocal, 0) << false << 120.0 << 100;
    }
    void theSearchKeyboardInsetsTheList() {
        QFETCH(bool, focused);
        QFETCH(QVariantMap, info);
        QFETCH(bool, showing);
        QFETCH(qreal, inset);
        QFETCH(int, ms);
        HistoryWorld w;
        auto history = w.history();
        Vantrel::HistoryListController *controller = history->controller();
        controller->setViewRect(0, 0, 390, 844);
        // An inset from an earlier keyboard (120 over 100 ms), which a row that does nothing keeps.
        controller->searchFocusChanged(true);
        w.f.keyboard->send({true,
                            {{QLatin1String(Styleguide::KeyboardInfoKey::frameEnd), QRectF(0, 724, 390, 200)},
                             {QLatin1String(Styleguide::KeyboardInfoKey::animationDuration), 0.1}}});
        drainEvents();
        QCOMPARE(controller->keyboardInset(), 120.0);

        controller->searchFocusChanged(focused);
        w.f.keyboard->send({showing, info});
        drainEvents();
        QCOMPARE(controller->keyboardInset(), inset);
        QCOMPARE(controller->keyboardAnimationMs(), ms);
    }

    // Only outer line breaks go from a last message; other white space stays.
    void outerLineBreaksAreTrimmed_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "Hello"
                               << "Hello";
        QTest::newRow("outer breaks") << "\n\r\nHello\nthere\n\n"
                                      << "Hello\nthere";
        QTest::newRow("spaces stay") << "  Hello \n"
                                     << "  Hello ";
        QTest::newRow("only breaks") << "\n\n"
                                     << "";
    }
    void outerLineBreaksAreTrimmed() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(Vantrel::HistoryCellViewModel::trimmedLineBreaks(text), shown);
    }
};

VANTREL_TEST_CLASS(HistoryViewModelTest)
#include "HistoryViewModelTest.moc"
