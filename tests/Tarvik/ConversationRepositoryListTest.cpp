// The repository's list: pages of the backend's list merged with what the device holds, the window
// of dates within which a stored conversation that is no longer listed is removed (ties at a page's
// boundary included), the paging state, and the chat-history setting that forgets everything (and
// reloads the list when turned on).
#include "RepositoryFixture.h"
#include "Support/Await.h"
#include "Support/TestMain.h"
#include "Tarvik/FileConversationCache.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QUrlQuery>

using namespace Tarvik;
using namespace TarvikTest;
using TestSupport::awaitTask;
using FetchState = ConversationRepository::FetchState;
using Source = ConversationRepository::Event::Source;
using Type = ConversationRepository::Event::Type;

namespace {

struct Item {
    QString id;
    double modified; // seconds since the reference date, like Instant
    bool withTree = true;
};

// A page of the backend's list; items without a tree come without their node table.
QByteArray listBody(const QList<Item> &items, qint64 total) {
    QJsonArray array;
    for (const Item &item : items) {
        const QString date = QDateTime::fromMSecsSinceEpoch(
                                 qint64(Instant{item.modified}.unixSeconds() * 1000), QTimeZone::utc())
                                 .toString(Qt::ISODateWithMs);
        QJsonObject object{
            {"id", item.id}, {"title", "Listed " + item.id}, {"create_time", date}, {"update_time", date}};
        if (item.withTree) {
            object.insert("current_node", "root");
            object.insert("mapping",
                          QJsonObject{{"root", QJsonObject{{"id", "root"}, {"children", QJsonArray()}}}});
        }
        array.append(object);
    }
    return QJsonDocument(QJsonObject{{"items", array}, {"total", total}}).toJson(QJsonDocument::Compact);
}

// Twenty items, newest first, dated from 1000 down to 981.
QList<Item> firstTwenty() {
    QList<Item> items;
    for (int index = 0; index < 20; ++index)
        items.append({QStringLiteral("p%1").arg(index), 1000.0 - index});
    return items;
}

// Dates newest first: count of them from newest down by step (0: all of one date).
QList<double> dated(int count, double newest, double step) {
    QList<double> dates;
    for (int index = 0; index < count; ++index)
        dates.append(newest - index * step);
    return dates;
}

QCoro::Task<void> refreshList(ConversationRepository *repository, std::shared_ptr<bool> done) {
    co_await repository->refreshConversationList();
    *done = true;
}

QString requestedOffset(const TestSupport::FakeRequestMaker &transport, qsizetype index) {
    return QUrlQuery(transport.requests.at(index).url).queryItemValue(QStringLiteral("offset"));
}

QStringList eventLog(const std::vector<ConversationRepository::Event> &events) {
    QStringList out;
    for (const auto &event : events)
        out << (event.type == Type::update ? "update:" : "remove:") + event.conversation.id;
    return out;
}

} // namespace

class ConversationRepositoryListTest : public QObject {
    Q_OBJECT

private slots:
    // The first page of 20 of 25 covers the dates from its oldest item on; the last page reaches back
    // to the beginning. Within each window only conversations the backend has had and that did not
    // change on the device since the request are removed when unlisted.
    void pagesRemoveWhatTheBackendNoLongerListsWithinTheirWindow() {
        Fixture f;
        const double later = Instant::now().secondsSinceReferenceDate + 3600;
        for (const auto &stored : {conversation("gone", 990, QStringLiteral("gone")),
                                   conversation("old", 500, QStringLiteral("old")),
                                   conversation("waiting", 995), // new, waiting for its first reply
                                   conversation("changed", later, QStringLiteral("changed"))})
            awaitTask(f.repository.update(stored, false));
        f.deliver();
        f.events.clear();
        f.cache->calls.clear();

        f.backend.transport->answer(200, listBody(firstTwenty(), 25));
        awaitTask(f.repository.refreshConversationList());
        QCOMPARE(f.repository.fetchState().get(), FetchState::idle);
        QVERIFY(f.repository.hasMoreItems().get());
        QCOMPARE(requestedOffset(*f.backend.transport, 0), QStringLiteral("0"));
        QStringList listed = ids(f.repository.conversations().get());
        QVERIFY(!listed.contains("gone"));
        QVERIFY(listed.contains("old") && listed.contains("waiting") && listed.contains("changed"));
        QCOMPARE(listed.size(), 23);
        // Each file is written before its update is sent, and removals follow all updates.
        QCOMPARE(f.cache->calls.first(), QStringLiteral("load"));
        QCOMPARE(f.cache->calls.at(1), QStringLiteral("persist:p0"));
        QCOMPARE(f.cache->calls.last(), QStringLiteral("delete:gone"));
        f.deliver();
        const QStringList log = eventLog(f.events);
        QCOMPARE(log.size(), 21);
        QCOMPARE(log.last(), QStringLiteral("remove:gone"));
        QCOMPARE(f.events.back().source, Source::list);
        // Known down to the oldest item of the page, not a moment earlier.
        QVERIFY(f.repository.hasFetched(conversation("x", 981)));
        QVERIFY(!f.repository.hasFetched(conversation("x", 980.9)));

        f.backend.transport->answer(200, listBody({{"p20", 900}, {"p21", 899}}, 22));
        awaitTask(f.repository.fetchMoreItems());
        QCOMPARE(requestedOffset(*f.backend.transport, 1), QStringLiteral("20"));
        QCOMPARE(f.repository.fetchState().get(), FetchState::idle);
        QVERIFY(!f.repository.hasMoreItems().get());
        listed = ids(f.repository.conversations().get());
        QVERIFY(!listed.contains("old"));
        QVERIFY(listed.contains("waiting") && listed.contains("changed"));
        QVERIFY(f.repository.hasFetched(conversation("x", -1e9)));

        // No more pages: nothing is asked for.
        awaitTask(f.repository.fetchMoreItems());
        QCOMPARE(f.backend.transport->requests.size(), 2);
    }

    // The backend may put conversations of a page's oldest date on the next page: a page that is not
    // the last leaves them alone, and the last page removes an unlisted one of its own oldest date.
    void tiesAtAPageBoundaryWaitForTheirPage() {
        Fixture f;
        for (const auto &stored : {conversation("tie", 981, QStringLiteral("tie")),
                                   conversation("lastTie", 900, QStringLiteral("lastTie"))})
            awaitTask(f.repository.update(stored, false));
        f.cache->calls.clear();

        f.backend.transport->answer(200, listBody(firstTwenty(), 22));
        awaitTask(f.repository.refreshConversationList());
        QVERIFY(f.repository.hasMoreItems().get());
        QVERIFY(ids(f.repository.conversations().get()).contains("tie"));
        QVERIFY(!f.cache->calls.contains(QStringLiteral("delete:tie")));

        f.backend.transport->answer(200, listBody({{"tie", 981}, {"p21", 900}}, 22));
        awaitTask(f.repository.fetchMoreItems());
        QVERIFY(!f.repository.hasMoreItems().get());
        const QStringList listed = ids(f.repository.conversations().get());
        QCOMPARE(listed.size(), 22);
        QVERIFY(listed.contains("tie") && !listed.contains("lastTie"));
        QCOMPARE(f.cache->calls.filter(QStringLiteral("delete:")), QStringList{"delete:lastTie"});
    }

    // Many conversations of one date (a bulk change, an import) fill pages that reach no further back
    // than where the previous page ended. Such a page covers no dates of its own and removes nothing:
    // the conversations listed on earlier pages stay, files included. What the backend no longer lists
    // goes at the next refresh from the top.
    void pagesOfOneDateKeepTheEarlierPages_data() {
        QTest::addColumn<QList<double>>("dates"); // the backend's list, newest first
        QTest::newRow("a page of the date the previous one ended on")
            << dated(20, 1000, 1) + dated(20, 981, 0) + dated(5, 900, 1);
        QTest::newRow("two such pages in a row") << dated(20, 1000, 1) + dated(40, 981, 0) + dated(5, 900, 1);
        QTest::newRow("the last page of that date") << dated(20, 1000, 1) + dated(10, 981, 0);
        QTest::newRow("one date under the newest") << dated(1, 501, 0) + dated(44, 500, 0);
    }
    void pagesOfOneDateKeepTheEarlierPages() {
        QFETCH(QList<double>, dates);
        QTemporaryDir folder;
        Fixture f(true, std::make_shared<FileConversationCache>(folder.path()));
        const auto files = [&] { return QDir(folder.path()).entryList({"*.json"}, QDir::Files).size(); };
        QList<Item> backend;
        for (int index = 0; index < dates.size(); ++index)
            backend.append({QStringLiteral("c%1").arg(index), dates[index]});
        const auto answerPage = [&](qsizetype offset) {
            f.backend.transport->answer(200, listBody(backend.mid(offset, 20), backend.size()));
        };

        answerPage(0);
        awaitTask(f.repository.refreshConversationList());
        for (qsizetype offset = 20; f.repository.hasMoreItems().get(); offset += 20) {
            answerPage(offset);
            awaitTask(f.repository.fetchMoreItems());
            const qsizetype listedSoFar = std::min(offset + 20, backend.size());
            QCOMPARE(f.repository.conversations().get().size(), listedSoFar);
            QCOMPARE(files(), listedSoFar);
        }
        QCOMPARE(f.backend.transport->requests.size(), (backend.size() + 19) / 20);
        f.deliver();
        QCOMPARE(eventLog(f.events).filter(QStringLiteral("remove:")), QStringList());

        backend.removeFirst();
        answerPage(0);
        awaitTask(f.repository.refreshConversationList());
        const QStringList listed = ids(f.repository.conversations().get());
        QCOMPARE(listed.size(), backend.size());
        QVERIFY(!listed.contains(QStringLiteral("c0")));
        QCOMPARE(files(), backend.size());
    }

    // A refresh that finds the list as it was is done; a later page that adds nothing stops the
    // paging instead of asking for it again and again.
    void onlyAFetchMoreThatAddsNothingCountsAsFailed() {
        Fixture f;
        const QList<Item> two{{"a", 10}, {"b", 9}};
        for (int round = 0; round < 2; ++round) {
            f.backend.transport->answer(200, listBody(two, 4));
            awaitTask(f.repository.refreshConversationList());
            QCOMPARE(f.repository.fetchState().get(), FetchState::idle);
        }
        f.backend.transport->answer(200, listBody(two, 4));
        awaitTask(f.repository.fetchMoreItems());
        QCOMPARE(requestedOffset(*f.backend.transport, 2), QStringLiteral("2"));
        QCOMPARE(f.repository.fetchState().get(), FetchState::fetchMoreItemsFailed);
        QCOMPARE(f.repository.conversations().get().size(), 2);
    }

    void anEmptyFirstPageKeepsEverything() {
        Fixture f;
        awaitTask(f.repository.update(conversation("kept", 10, QStringLiteral("kept")), false));
        f.backend.transport->answer(200, listBody({}, 3));
        awaitTask(f.repository.refreshConversationList());
        QCOMPARE(ids(f.repository.conversations().get()), QStringList{"kept"});
        QVERIFY(f.repository.hasMoreItems().get());
        QVERIFY(!f.repository.hasFetched(conversation("x", 1e9)));
        QCOMPARE(f.repository.fetchState().get(), FetchState::idle);
    }

    // An item that cannot be read is left out, the next page starts after it, and the stored copy of
    // it is not taken for unlisted.
    void anUnreadableItemIsSkipped() {
        Fixture f;
        awaitTask(f.repository.update(conversation("loop", 11, QStringLiteral("loop")), false));
        QJsonObject page = QJsonDocument::fromJson(listBody({{"ok", 10}, {"loop", 9}}, 3)).object();
        QJsonArray items = page["items"].toArray();
        QJsonObject broken = items[1].toObject();
        broken["mapping"] =
            QJsonObject{{"x", QJsonObject{{"id", "x"}, {"parent", "x"}, {"children", QJsonArray()}}}};
        items[1] = broken;
        page["items"] = items;
        f.backend.transport->answer(200, QJsonDocument(page).toJson());
        awaitTask(f.repository.refreshConversationList());
        QCOMPARE(f.repository.fetchState().get(), FetchState::idle);
        QCOMPARE(ids(f.repository.conversations().get()), (QStringList{"loop", "ok"}));

        f.backend.transport->answer(200, listBody({{"last", 1}}, 3));
        awaitTask(f.repository.fetchMoreItems());
        QCOMPARE(requestedOffset(*f.backend.transport, 1), QStringLiteral("2"));
    }

    // A listed conversation keeps the id it has on the device, and its moderation results and
    // plug-ins when the list has none; listed without its node table it also keeps its tree.
    void aListedConversationJoinsTheStoredOne_data() {
        QTest::addColumn<bool>("withTree");
        QTest::newRow("listed with its tree") << true;
        QTest::newRow("listed without its tree") << false;
    }
    void aListedConversationJoinsTheStoredOne() {
        QFETCH(bool, withTree);
        Fixture f;
        f.backend.transport->answer(200, R"({"title": "Full", "create_time": 1, "update_time": 2,
            "current_node": "n1", "moderation_results": [],
            "mapping": {"root": {"id": "root", "children": ["n1"]},
                        "n1": {"id": "n1", "parent": "root", "children": []}}})");
        Conversation local = conversation("LOCAL", 1, QStringLiteral("r"));
        const Conversation full = awaitTask(f.repository.refresh(local));
        Conversation stored = full;
        stored.configuration.pluginIDs = QList<QString>{"plugin"};
        awaitTask(f.repository.update(stored, false));

        f.backend.transport->answer(200, listBody({{"r", 50, withTree}}, 1));
        awaitTask(f.repository.refreshConversationList());
        const ConversationList listed = f.repository.conversations().get();
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed[0].id, QStringLiteral("LOCAL"));
        QCOMPARE(listed[0].title, std::optional<QString>("Listed r"));
        QCOMPARE(listed[0].configuration.pluginIDs, std::optional<QList<QString>>(QList<QString>{"plugin"}));
        QCOMPARE(listed[0].tree()->storage().size(), withTree ? 1 : 2);
        QCOMPARE(listed[0].currentLeafNodeId, std::optional<QString>(withTree ? "root" : "n1"));
    }

    // What is filed while a page's files are written stays in the table afterwards.
    void aConversationFiledDuringTheMergeStays() {
        Fixture f(false);
        bool filed = false;
        f.cache->onPersist = [&](const Conversation &written) {
            if (filed || written.id != "p0")
                return;
            filed = true;
            awaitTask(f.repository.update(conversation("meanwhile", 1e9), false));
        };
        f.backend.transport->answer(200, listBody({{"p0", 10}}, 1));
        awaitTask(f.repository.refreshConversationList());
        QCOMPARE(ids(f.repository.conversations().get()), (QStringList{"meanwhile", "p0"}));
    }

    // Stored while history was off, an unlisted conversation has no file: it is removed all the same
    // and the page succeeds.
    void anUnlistedConversationWithoutFileIsRemoved() {
        QTemporaryDir folder;
        Fixture f(false, std::make_shared<FileConversationCache>(folder.path()));
        awaitTask(f.repository.update(conversation("gone", 5, QStringLiteral("gone")), false));
        f.backend.transport->answer(200, listBody({{"p0", 10}}, 1));
        awaitTask(f.repository.refreshConversationList());
        QCOMPARE(f.repository.fetchState().get(), FetchState::idle);
        QCOMPARE(ids(f.repository.conversations().get()), QStringList{"p0"});
    }

    void aSecondRequestWhileAPageIsFetchedIsDropped() {
        Fixture f;
        f.cache->persistGate = Platform::Wakeup::make();
        f.backend.transport->answer(200, listBody({{"p0", 10}}, 1));
        auto first = f.repository.refreshConversationList();
        runUntil([&] { return f.cache->calls.contains(QStringLiteral("persist:p0")); });
        awaitTask(f.repository.refreshConversationList());
        QCOMPARE(f.backend.transport->requests.size(), 1);
        QCOMPARE(f.repository.fetchState().get(), FetchState::fetching);
        std::exchange(f.cache->persistGate, nullptr)->wake();
        awaitTask(std::move(first));
        QCOMPARE(f.repository.fetchState().get(), FetchState::idle);
    }

    void aFailedPageChangesNothingButTheState_data() {
        QTest::addColumn<bool>("refresh");
        QTest::addColumn<bool>("writeFails");
        QTest::addColumn<FetchState>("state");
        QTest::newRow("refresh refused") << true << false << FetchState::refreshFailed;
        QTest::newRow("refresh write fails") << true << true << FetchState::refreshFailed;
        QTest::newRow("more refused") << false << false << FetchState::fetchMoreItemsFailed;
    }
    void aFailedPageChangesNothingButTheState() {
        QFETCH(bool, refresh);
        QFETCH(bool, writeFails);
        QFETCH(FetchState, state);
        Fixture f;
        awaitTask(f.repository.update(conversation("kept", 10, QStringLiteral("kept")), false));
        if (writeFails) {
            f.cache->failingIds << "p0";
            f.backend.transport->answer(200, listBody({{"p0", 20}}, 1));
        } else {
            f.backend.transport->answer(500, R"({"detail": "down"})");
        }
        awaitTask(refresh ? f.repository.refreshConversationList() : f.repository.fetchMoreItems());
        QCOMPARE(f.repository.fetchState().get(), state);
        QCOMPARE(ids(f.repository.conversations().get()), QStringList{"kept"});
        QVERIFY(f.repository.hasMoreItems().get());
    }

    // Turning history off forgets everything on the device; turning it on forgets and loads the
    // list again; a signal with the value unchanged does nothing.
    void theHistorySettingIsFollowed() {
        Fixture f;
        awaitTask(f.repository.update(conversation("a", 10, QStringLiteral("a")), false));
        f.deliver();
        f.events.clear();

        f.history = false;
        f.settingsChanged.send({});
        runUntil([&] { return f.cache->calls.contains(QStringLiteral("deleteAll")); });
        f.deliver();
        QCOMPARE(eventLog(f.events), QStringList{"remove:a"});
        QCOMPARE(f.events[0].source, Source::reset);
        QVERIFY(f.backend.transport->requests.isEmpty());
        f.settingsChanged.send({});
        f.deliver();

        f.cache->calls.clear();
        f.history = true;
        f.backend.transport->answer(200, listBody({{"b", 20}}, 1));
        f.settingsChanged.send({});
        runUntil([&] { return !f.repository.conversations().get().isEmpty(); });
        QCOMPARE(f.cache->calls.first(), QStringLiteral("deleteAll"));
        QCOMPARE(ids(f.repository.conversations().get()), QStringList{"b"});
        QCOMPARE(f.backend.transport->requests.size(), 1);
    }

    // A repository shut down at logout, or dropped, no longer follows the setting: the next user's
    // files stay.
    void anEndedRepositoryNoLongerFollowsTheSetting_data() {
        QTest::addColumn<bool>("dropped");
        QTest::newRow("shut down") << false;
        QTest::newRow("dropped") << true;
    }
    void anEndedRepositoryNoLongerFollowsTheSetting() {
        QFETCH(bool, dropped);
        Backend backend;
        auto cache = std::make_shared<InMemoryConversationCache>();
        bool history = true;
        Platform::EventStream<std::monostate> changed;
        auto repository = std::make_unique<ConversationRepository>(
            backend.service, cache, [&] { return history; }, changed.publisher(), [] { return false; });
        awaitTask(repository->update(conversation("a", 10), false));
        if (dropped)
            repository.reset();
        else
            repository->shutdown();
        history = false;
        changed.send({});
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
        QVERIFY(!cache->calls.contains(QStringLiteral("deleteAll")));
        if (!dropped)
            QCOMPARE(repository->conversations().get().size(), 1);
    }

    // A list refresh still reading the device's copy when the session ends asks the backend for
    // nothing afterwards: its request would take a token from a session that has gone.
    void aRefreshOvertakenByTheShutdownRequestsNothing() {
        Fixture f;
        f.cache->loadGate = Platform::Wakeup::make();
        const auto done = std::make_shared<bool>(false);
        refreshList(&f.repository, done);
        runUntil([&] { return f.cache->calls.contains(QStringLiteral("load")); });
        f.repository.shutdown();
        std::exchange(f.cache->loadGate, nullptr)->wake();
        runUntil([&] { return *done; });
        QCOMPARE(f.backend.tokens->calls, 0);
        QVERIFY(f.backend.transport->requests.isEmpty());
    }
};

VANTREL_TEST_CLASS(ConversationRepositoryListTest)
#include "ConversationRepositoryListTest.moc"
