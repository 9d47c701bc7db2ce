// The repository's table, its published list and its events when a caller files a conversation:
// history on and off deciding the file write, a local key moving to the remote key, the event's
// source, a failed write changing nothing (a full disk included), no replay for late subscribers,
// and a reset that forgets everything even when a file cannot be removed; removal hides on the
// backend first; one shared fetch per conversation that files nothing once removed or cancelled;
// the cache read once and pruned to the newest.
#include "RepositoryFixture.h"
#include "Support/Await.h"
#include "Support/FileSizeLimit.h"
#include "Support/TestMain.h"
#include "Tarvik/FileConversationCache.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Tarvik;
using namespace TarvikTest;
using TestSupport::awaitTask;
using Source = ConversationRepository::Event::Source;
using Type = ConversationRepository::Event::Type;

// Drives a ConversationRepository against a scripted transport and a conversation cache that is
// either a recording fake or real files in a temporary folder. Tests file, refresh, remove or
// reset conversations, then compare the published list, the cache's contents and recorded calls,
// the requests sent and the events received. Events are looked at only after deliver() has run, so
// an expected absence means something. Where the order of steps matters, a gate on the cache's
// load or persist holds the operation midway while the test acts, and is then woken. Methods
// ending in _data supply the rows for the test of the same name.
class ConversationRepositoryTest : public QObject {
    Q_OBJECT

    static QByteArray contentOf(const QString &path) {
        // A file that cannot be opened gives the same empty array as an empty file, so a caller
        // comparing contents must first check that it got something.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void startsEmptyIdleWithMoreItems() {
        Fixture f;
        QVERIFY(f.repository.conversations().get().isEmpty());
        QVERIFY(f.repository.hasMoreItems().get());
        QVERIFY(!f.repository.hasLoadedFromCache().get());
        QCOMPARE(f.repository.fetchState().get(), ConversationRepository::FetchState::idle);
        // Building the repository and reading its published state must not ask for the history
        // setting; it is first read when a conversation is filed.
        QCOMPARE(f.historyReads, 0);
    }

    void historyDecidesTheFileWrite_data() {
        QTest::addColumn<bool>("history");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("on: written") << true << QStringList{QStringLiteral("persist:a")};
        QTest::newRow("off: not written") << false << QStringList{};
    }
    // With history off the list and the events come out the same as with it on; the file write is
    // the one difference between the rows.
    void historyDecidesTheFileWrite() {
        QFETCH(bool, history);
        QFETCH(QStringList, calls);
        Fixture f(history);
        // Minus one stands for "no write happened", which no list size can equal. It keeps that
        // value in the row with history off.
        int listedWhileWriting = -1;
        // The hook runs during a write and notes how long the published list is at that moment.
        // For the write of b the list must still hold just a, giving 1; a repository that changed
        // its table first would give 2.
        f.cache->onPersist = [&](const Conversation &) {
            listedWhileWriting = int(f.repository.conversations().get().size());
        };
        awaitTask(f.repository.update(conversation(QStringLiteral("a"), 1), false));
        awaitTask(f.repository.update(conversation(QStringLiteral("b"), 2), false));
        // Only the first call is compared, because with history on a second one follows for b.
        // With history off the log is empty, and mid(0, 1) of an empty list is empty too, so one
        // expression serves both rows.
        QCOMPARE(f.cache->calls.mid(0, 1), calls);
        if (history)
            QCOMPARE(listedWhileWriting, 1); // the second file is written before the table changes
        // The list is sorted newest first: b is dated 2 and a is dated 1, although a was filed
        // first.
        QCOMPARE(ids(f.repository.conversations().get()),
                 (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
        QCOMPARE(f.historyReads, 1); // read once, then the repository's own copy
        f.deliver();
        QCOMPARE(int(f.events.size()), 2);
    }

    void eventSourceFollowsIsRefresh_data() {
        QTest::addColumn<bool>("isRefresh");
        QTest::addColumn<Source>("source");
        QTest::newRow("refresh") << true << Source::refresh;
        QTest::newRow("external") << false << Source::external;
    }
    // The flag passed to update() does nothing here but choose the source that subscribers see;
    // the type stays an update either way.
    void eventSourceFollowsIsRefresh() {
        QFETCH(bool, isRefresh);
        QFETCH(Source, source);
        Fixture f;
        awaitTask(f.repository.update(conversation(QStringLiteral("a"), 1), isRefresh));
        f.deliver();
        QCOMPARE(int(f.events.size()), 1);
        QCOMPARE(f.events[0].type, Type::update);
        QCOMPARE(f.events[0].source, source);
        QCOMPARE(f.events[0].conversation.id, QStringLiteral("a"));
    }

    // The conversation is filed first without a remote id and then with one, while its own id
    // stays "a". If the entry under the earlier key were left behind, the list would show "a"
    // twice.
    void localKeyMovesToRemoteKey() {
        Fixture f;
        awaitTask(f.repository.update(conversation(QStringLiteral("a"), 1), false));
        awaitTask(f.repository.update(conversation(QStringLiteral("a"), 2, QStringLiteral("r-a")), false));
        const auto listed = f.repository.conversations().get();
        QCOMPARE(ids(listed), QStringList{QStringLiteral("a")});
        QCOMPARE(listed[0].remoteId, std::optional<QString>(QStringLiteral("r-a")));
        // Stored again under the remote key: replaced, not added.
        awaitTask(f.repository.update(conversation(QStringLiteral("a"), 3, QStringLiteral("r-a")), false));
        QCOMPARE(f.repository.conversations().get().size(), 1);
    }

    // The error from the cache must reach the caller of update(). As the write comes before the
    // table change and the event, a failure there leaves neither to be undone.
    void failedWriteChangesNothing() {
        Fixture f;
        f.cache->failingIds << QStringLiteral("a");
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 awaitTask(f.repository.update(conversation(QStringLiteral("a"), 1), false)));
        QVERIFY(f.repository.conversations().get().isEmpty());
        f.deliver();
        QVERIFY(f.events.empty());
    }

    // On a full disk neither a changed conversation nor a new one counts as stored: the caller gets
    // the error, the stored file keeps the earlier version, and the list shows what it showed.
    void aFullDiskKeepsTheStoredFileAndTheList() {
        QTemporaryDir folder;
        Fixture f(true, std::make_shared<FileConversationCache>(folder.path()));
        awaitTask(f.repository.update(conversation(QStringLiteral("a"), 1), false));
        const QString stored = folder.filePath(QStringLiteral("a.json"));
        // Taken before the limit is set, this copy serves twice: its size sets how little room is
        // left, and its bytes are what the file must still hold afterwards.
        const QByteArray before = contentOf(stored);
        QVERIFY(!before.isEmpty());
        {
            // Half the size of the stored file is too little for either write below, since those
            // conversations differ from the stored one only in id and date. The inner block ends
            // the limit before the results are checked.
            TestSupport::FileSizeLimit fullDisk(before.size() / 2);
            QVERIFY_THROWS_EXCEPTION(Platform::FileError, awaitTask(f.repository.update(
                                                              conversation(QStringLiteral("a"), 2), false)));
            QVERIFY_THROWS_EXCEPTION(Platform::FileError, awaitTask(f.repository.update(
                                                              conversation(QStringLiteral("b"), 3), false)));
        }
        QCOMPARE(contentOf(stored), before);
        // Hidden files are listed as well, so a partly written file left behind under a dot name
        // would fail the test, as would a b.json.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.json"});
        const auto listed = f.repository.conversations().get();
        QCOMPARE(ids(listed), QStringList{QStringLiteral("a")});
        // The list must still show the version dated 1; the one dated 2 was never stored.
        QCOMPARE(listed[0].modificationDate, Instant{1});
        f.deliver();
        // The single event belongs to the first, successful update. The two failed ones announce
        // nothing.
        QCOMPARE(int(f.events.size()), 1);
    }

    void lateSubscriberSeesNoEarlierEvent() {
        Fixture f;
        awaitTask(f.repository.update(conversation(QStringLiteral("a"), 1), false));
        // Declared before the subscription whose callback appends to it, so it is destroyed after
        // that subscription.
        std::vector<ConversationRepository::Event> late;
        auto subscription =
            f.repository.events().subscribe(&f.repository, [&](const auto &event) { late.push_back(event); });
        // The event for a was sent before the subscription but had not been delivered yet.
        // Delivering now shows that the late subscriber does not receive it even so.
        f.deliver();
        QVERIFY(late.empty());
        awaitTask(f.repository.update(conversation(QStringLiteral("b"), 2), false));
        f.deliver();
        QCOMPARE(int(late.size()), 1);
        QCOMPARE(late[0].conversation.id, QStringLiteral("b"));
    }

    void resetForgetsEverythingEvenWhenARemovalFails_data() {
        QTest::addColumn<bool>("removalFails");
        QTest::newRow("all removed") << false;
        QTest::newRow("a removal fails") << true;
    }
    // When the cache reports a failure, reset() still passes the error on, but only after the
    // table has been emptied and the remove events sent. The checks after the call are therefore
    // the same for both rows.
    void resetForgetsEverythingEvenWhenARemovalFails() {
        QFETCH(bool, removalFails);
        Fixture f;
        awaitTask(f.repository.update(conversation(QStringLiteral("old"), 1), false));
        awaitTask(f.repository.update(conversation(QStringLiteral("new"), 2), false));
        f.deliver();
        // Drops the two update events from the setup, so that the loop below can demand that each
        // event is a removal caused by the reset.
        f.events.clear();
        f.cache->deleteAllFails = removalFails;
        if (removalFails)
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, awaitTask(f.repository.reset()));
        else
            awaitTask(f.repository.reset());
        QVERIFY(f.repository.conversations().get().isEmpty());
        QVERIFY(f.cache->stored.isEmpty());
        QVERIFY(f.repository.hasMoreItems().get()); // paging state is left as it was
        f.deliver();
        QStringList removed;
        for (const auto &event : f.events) {
            QCOMPARE(event.type, Type::remove);
            QCOMPARE(event.source, Source::reset);
            removed << event.conversation.id;
        }
        // Removals are announced in the order of the list, newest first: "new" is dated 2 and
        // "old" is dated 1.
        QCOMPARE(removed, (QStringList{QStringLiteral("new"), QStringLiteral("old")}));
    }

    // A status of 200 is not enough: the body must say success is true. A false or absent field
    // counts as a refusal, just as a 500 does.
    void removeHidesOnTheBackendFirst_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("removed");
        QTest::newRow("confirmed") << 200 << QByteArray(R"({"success": true})") << true;
        QTest::newRow("not confirmed") << 200 << QByteArray(R"({"success": false})") << false;
        QTest::newRow("no success field") << 200 << QByteArray("{}") << false;
        QTest::newRow("refused") << 500 << QByteArray(R"({"detail": "down"})") << false;
    }
    // The backend's answer decides whether anything changes on the device. Unless it confirms,
    // remove() throws and the conversation stays in the list and in the cache, with no event sent.
    void removeHidesOnTheBackendFirst() {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(bool, removed);
        Fixture f;
        const auto listed = conversation(QStringLiteral("a"), 1, QStringLiteral("r-a"));
        awaitTask(f.repository.update(listed, false));
        f.deliver();
        f.events.clear();
        f.backend.transport->answer(status, answer);
        if (removed)
            awaitTask(f.repository.remove(listed));
        else
            QVERIFY_THROWS_EXCEPTION(std::exception, awaitTask(f.repository.remove(listed)));
        QCOMPARE(f.backend.transport->requests.size(), 1);
        // The request must name the conversation by its remote id, r-a, and not by the id it has
        // on the device, a.
        QVERIFY(
            f.backend.transport->requests.first().url.path().endsWith(QStringLiteral("/conversation/r-a")));
        // Compares emptiness with the expected outcome, so it checks both ways: the list is empty
        // after a confirmed removal and not empty after a failed one.
        QCOMPARE(f.repository.conversations().get().isEmpty(), removed);
        QCOMPARE(f.cache->stored.isEmpty(), removed);
        f.deliver();
        QCOMPARE(int(f.events.size()), removed ? 1 : 0);
        if (removed) {
            QCOMPARE(f.events[0].type, Type::remove);
            QCOMPARE(f.events[0].source, Source::external);
        }
    }

    // Stored while history was off, so without a file: still removed, and only on the device when
    // it never reached the backend.
    void removeWithoutFileOrRemoteId() {
        QTemporaryDir folder;
        // The real file cache is used so that removal meets a file that does not exist. With
        // history off, update() writes none, and remove() must not fail over it.
        Fixture f(false, std::make_shared<FileConversationCache>(folder.path()));
        const auto local = conversation(QStringLiteral("a"), 1);
        awaitTask(f.repository.update(local, false));
        awaitTask(f.repository.remove(local));
        QVERIFY(f.backend.transport->requests.isEmpty());
        QVERIFY(f.repository.conversations().get().isEmpty());
        f.deliver();
        // One event for the update and one for the removal; a missing file does not silence the
        // second.
        QCOMPARE(int(f.events.size()), 2);
        QCOMPARE(f.events[1].type, Type::remove);
    }

    // Without a remote id there is nothing to ask the backend for. The conversation passed in is
    // handed back, and it is not filed as a side effect: no list entry and no event.
    void refreshWithoutRemoteIdReturnsItUnchanged() {
        Fixture f;
        const auto local = conversation(QStringLiteral("a"), 1);
        const Conversation returned = awaitTask(f.repository.refresh(local));
        QCOMPARE(returned.id, local.id);
        QVERIFY(f.backend.transport->requests.isEmpty());
        QVERIFY(f.repository.conversations().get().isEmpty());
        f.deliver();
        QVERIFY(f.events.empty());
    }

    // Two callers, one request, one event; the file is written though history is off.
    void concurrentRefreshesShareOneFetch() {
        Fixture f(false);
        const auto listed = conversation(QStringLiteral("a"), 1, QStringLiteral("r-a"));
        // A single answer is queued for two callers, so both must get their result from the same
        // request.
        f.backend.transport->answer(200, body(QStringLiteral("Fetched")));
        // Both refreshes are started before either is waited for. Awaiting the first one here
        // would end its fetch, and the second would then rightly send a request of its own.
        const auto first = start(f.repository.refresh(listed));
        const auto second = start(f.repository.refresh(listed));
        runUntil([&] { return first->done && second->done; });
        QVERIFY(first->value && second->value);
        QCOMPARE(first->value->title, std::optional<QString>(QStringLiteral("Fetched")));
        QCOMPARE(second->value->title, first->value->title);
        QCOMPARE(f.backend.transport->requests.size(), 1);
        QVERIFY(f.cache->stored.contains(QStringLiteral("a")));
        QCOMPARE(ids(f.repository.conversations().get()), QStringList{QStringLiteral("a")});
        f.deliver();
        QCOMPARE(int(f.events.size()), 1);
        QCOMPARE(f.events[0].source, Source::refresh);
        // The fetch has ended: the next refresh asks again.
        f.backend.transport->answer(200, body(QStringLiteral("Again")));
        QCOMPARE(awaitTask(f.repository.refresh(listed)).title,
                 std::optional<QString>(QStringLiteral("Again")));
        QCOMPARE(f.backend.transport->requests.size(), 2);
    }

    // Removed, cancelled or reset while its fetch waits on the file write: the fetch files nothing, so
    // the conversation does not come back.
    void aFetchEndedMidwayFilesNothing_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("removed") << QStringLiteral("remove");
        QTest::newRow("cancelled") << QStringLiteral("cancel");
        QTest::newRow("reset") << QStringLiteral("reset");
    }
    void aFetchEndedMidwayFilesNothing() {
        QFETCH(QString, how);
        Fixture f;
        const auto listed = conversation(QStringLiteral("a"), 1, QStringLiteral("r-a"));
        // Holds the fetch at its file write: the backend has answered, but the conversation is not
        // yet in the table. That is the last moment at which ending the fetch can still keep it
        // out.
        f.cache->persistGate = Platform::Wakeup::make();
        f.backend.transport->answer(200, body(QStringLiteral("Fetched")));
        const auto fetch = start(f.repository.refresh(listed));
        runUntil([&] { return f.cache->calls.contains(QStringLiteral("persist:a")); });
        if (how == QStringLiteral("remove")) {
            // Queued only now, when the fetch has already used up its own answer, so this one goes
            // to the request that hides the conversation.
            f.backend.transport->answer(200, R"({"success": true})");
            awaitTask(f.repository.remove(listed));
        } else if (how == QStringLiteral("reset")) {
            awaitTask(f.repository.reset());
        } else {
            f.repository.cancelRefresh(listed);
        }
        // The gate is taken out of the cache before it is woken, so later writes do not wait on
        // it, and the local copy keeps it alive during the call.
        const auto gate = std::exchange(f.cache->persistGate, nullptr);
        gate->wake();
        runUntil([&] { return fetch->done; });
        // The caller of the ended refresh gets a cancellation, not a conversation. The error must
        // be set here, since rethrow_exception may not be given a null pointer.
        QVERIFY_THROWS_EXCEPTION(Platform::CancelledError, std::rethrow_exception(fetch->error));
        QVERIFY(f.repository.conversations().get().isEmpty());
        f.deliver();
        // Removal events are allowed, and their number is left open because it depends on how the
        // fetch was ended. An update event would mean that the fetch had filed its result after
        // all.
        for (const auto &event : f.events)
            QCOMPARE(event.type, Type::remove);
    }

    // Logout drops the repository while a fetch waits on its file write: the waiter is told, and
    // the fetch ends without touching the repository.
    void aFetchOutlivingItsRepositoryEndsQuietly() {
        // The backend and the cache are held apart from the repository, so that the repository
        // alone can be destroyed while the other two live on to finish the write.
        Backend backend;
        const auto cache = std::make_shared<InMemoryConversationCache>();
        auto repository = std::make_unique<ConversationRepository>(
            backend.service, cache, [] { return true; }, Platform::EventStream<std::monostate>().publisher(),
            [] { return false; });
        cache->persistGate = Platform::Wakeup::make();
        backend.transport->answer(200, body(QStringLiteral("Fetched")));
        const auto fetch =
            start(repository->refresh(conversation(QStringLiteral("a"), 1, QStringLiteral("r-a"))));
        runUntil([&] { return cache->calls.contains(QStringLiteral("persist:a")); });
        // This is the unique_ptr's reset, which destroys the repository, not the repository's own
        // reset(), which forgets the conversations. The write is woken only afterwards, so the
        // fetch resumes when its repository is gone.
        repository.reset();
        std::exchange(cache->persistGate, nullptr)->wake();
        runUntil([&] { return fetch->done; });
        QVERIFY_THROWS_EXCEPTION(Platform::CancelledError, std::rethrow_exception(fetch->error));
    }

    // The first refresh reads the files once; the newest of each key is kept, and a conversation
    // stored while the files are read keeps its newer version.
    void refreshReadsTheCacheOnce() {
        Fixture f;
        // Put straight into the cache, past the repository, as files from an earlier run would be.
        // "old" and "new" share the remote id r and so one key; the later date, 2 against 1,
        // decides that "new" stays.
        f.cache->stored.insert(QStringLiteral("old"),
                               conversation(QStringLiteral("old"), 1, QStringLiteral("r")));
        f.cache->stored.insert(QStringLiteral("new"),
                               conversation(QStringLiteral("new"), 2, QStringLiteral("r")));
        f.cache->stored.insert(QStringLiteral("a"), conversation(QStringLiteral("a"), 3));
        f.cache->loadGate = Platform::Wakeup::make();
        // x has no remote id, so this refresh sends no request, yet it still reads the cache
        // first. That makes it a plain way to trigger the load.
        const auto first = start(f.repository.refresh(conversation(QStringLiteral("x"), 0)));
        runUntil([&] { return f.cache->calls.contains(QStringLiteral("load")); });
        // Filed while the load is held at its gate. The file's version of a is dated 3 and this
        // one 9, so merging the loaded files must not overwrite it.
        awaitTask(f.repository.update(conversation(QStringLiteral("a"), 9), false));
        std::exchange(f.cache->loadGate, nullptr)->wake();
        runUntil([&] { return first->done; });
        awaitTask(f.repository.refresh(conversation(QStringLiteral("x"), 0)));
        // The second refresh must find the cache already loaded; a repeated read would add another
        // "load" to the log.
        QCOMPARE(f.cache->calls.count(QStringLiteral("load")), 1);
        QVERIFY(f.repository.hasLoadedFromCache().get());
        const auto listed = f.repository.conversations().get();
        QCOMPARE(ids(listed), (QStringList{QStringLiteral("a"), QStringLiteral("new")}));
        QCOMPARE(listed[0].modificationDate, Instant{9});
    }

    void pruningKeepsTheNewest_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("disabled");
        QTest::addColumn<int>("kept");
        QTest::newRow("at the limit") << 1000 << false << 1000;
        QTest::newRow("one beyond") << 1001 << false << 1000;
        QTest::newRow("switched off") << 1001 << true << 1001;
    }
    // The newest 1000 are kept, in the list and in the cache alike, unless pruning is switched
    // off. The refresh of x starts it by loading the files, and x itself is not added to the
    // count.
    void pruningKeepsTheNewest() {
        QFETCH(int, stored);
        QFETCH(bool, disabled);
        QFETCH(int, kept);
        Fixture f;
        f.pruningDisabled = disabled;
        // Conversation i is dated i + 1, so "0" is the oldest. With 1001 stored, the ids run from
        // 0 to 1000 and pruning to 1000 must drop "0" alone; in the other two rows it stays.
        for (int i = 0; i < stored; ++i)
            f.cache->stored.insert(QString::number(i), conversation(QString::number(i), i + 1));
        awaitTask(f.repository.refresh(conversation(QStringLiteral("x"), 0)));
        QCOMPARE(f.repository.conversations().get().size(), kept);
        QCOMPARE(f.cache->stored.size(), kept);
        QCOMPARE(f.cache->stored.contains(QStringLiteral("0")), kept == stored); // the oldest goes
    }
};

VANTREL_TEST_CLASS(ConversationRepositoryTest)
#include "ConversationRepositoryTest.moc"
