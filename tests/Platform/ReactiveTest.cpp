/*
 * Checks when and in what order published values and events reach their subscribers. The tests of
 * Published and EventStream collect deliveries in a local vector, then run the event loop, either
 * until the expected values are there or by draining it to show that nothing more comes.
 * SyncPublished calls its sink before subscribe() and set() return, so its test compares at once
 * and never turns the loop. One scenario is meant to crash, so it stands outside the class and a
 * test starts it by name in a child process.
 */
#include "Platform/Reactive/EventStream.h"
#include "Platform/Reactive/Published.h"
#include "Platform/Reactive/SyncPublished.h"
#include "Support/Await.h"
#include "Support/DeathTest.h"
#include "Support/TestMain.h"

#include <QThread>
#include <QtConcurrent>

using namespace Platform;

namespace {

// Whether a sink outlives its subscription: the sink holds the only reference to an owner, and the
// subscription ends without another value coming.
template <typename Source>
bool sinkOutlivesItsSubscription(const Source &source) {
    // Once the local reference is reset below, watched expires exactly when the last copy of the
    // sink is destroyed.
    auto owner = std::make_shared<int>(0);
    const std::weak_ptr<int> watched = owner;
    Subscription subscription = source.publisher().subscribeSink([owner](const int &) {});
    owner.reset();
    subscription.cancel();
    // A delivery already posted holds the sink until it has run.
    QCoreApplication::sendPostedEvents();
    // The source is still alive here, because a temporary passed by the caller lives until the
    // whole call expression ends. An expired pointer therefore shows that cancelling released the
    // sink, not the end of the publisher.
    return !watched.expired();
}

} // namespace

VANTREL_DEATH_SCENARIO(writeInsideModify) {
    Published<int> value(1);
    value.modify([&value](int &v) {
        // The set has to come from within the running change. The assignment after it shows the
        // conflict: the change would end with 2 and the 5 would be lost.
        value.set(5);
        v = 2;
    });
}

class ReactiveTest : public QObject {
    Q_OBJECT

private slots:
    void subscriberGetsCurrentValueFirstOnALaterTurnOnMain() {
        Published<int> value(5);
        std::vector<int> seen;
        bool onMain = true;
        auto sub = value.subscribe(this, [&](const int &v) {
            // The flag is only ever combined with "and", so a single delivery off the main thread
            // leaves it false for the final check.
            onMain = onMain && isMainThread();
            seen.push_back(v);
        });
        // The event loop has not run since subscribe(), so a value here would mean the sink was
        // called from inside it.
        QVERIFY(seen.empty());
        value.set(6);
        // A write is visible to get() at once, although its delivery is still to come.
        QCOMPARE(value.get(), 6);
        // The 5 arrives although the value was already 6 before the first delivery: a subscriber
        // gets the value current when it subscribed, not the one current when the loop runs.
        QTRY_COMPARE_WITH_TIMEOUT(seen, (std::vector<int>{5, 6}), TestSupport::eventWaitMs);
        QVERIFY(onMain);
    }

    void writesFromAWorkerArriveInOrderNeverCoalesced() {
        Published<int> value(0);
        std::vector<int> seen;
        auto sub = value.subscribe(this, [&](const int &v) { seen.push_back(v); });
        // The worker writes through its own copy of value, which shares its state with the
        // original. The main thread blocks until all writes are made, so they pile up undelivered,
        // which is where coalescing would show.
        QtConcurrent::run([value]() mutable {
            for (int i = 1; i <= 1000; ++i)
                value.set(i);
        }).waitForFinished();
        // The starting 0 and the 1000 writes make 1001 deliveries, so each index equals its value.
        QTRY_COMPARE_WITH_TIMEOUT(int(seen.size()), 1001, TestSupport::eventWaitMs);
        for (int i = 0; i <= 1000; ++i)
            QCOMPARE(seen[i], i);
    }

    void droppedSubscriptionGetsNothingMoreEvenIfAlreadyPosted() {
        Published<int> value(1);
        std::vector<int> kept, dropped;
        auto keep = value.subscribe(this, [&](const int &v) { kept.push_back(v); });
        auto drop = value.subscribe(this, [&](const int &v) { dropped.push_back(v); });
        value.set(2);
        drop.cancel(); // the deliveries of 1 and 2 are already posted
        value.set(3);
        // The 3 is written after the cancel, so once it has reached kept, the turns posted earlier
        // for the cancelled subscription have had their chance to run.
        QTRY_COMPARE_WITH_TIMEOUT(kept, (std::vector<int>{1, 2, 3}), TestSupport::eventWaitMs);
        QVERIFY(dropped.empty());
    }

    void deadContextOrOwnerGetsNothing() {
        Published<int> value(1);
        int calls = 0;
        auto *context = new QObject;
        auto owner = std::make_shared<int>(0);
        auto a = value.subscribe(context, [&](const int &) { ++calls; });
        // A weak pointer ties the subscription to an owner that is not a QObject, without keeping
        // that owner alive.
        auto b = value.subscribe(std::weak_ptr<void>(owner), [&](const int &) { ++calls; });
        // Both go before the loop has turned, so even the first delivery, of the value 1, must be
        // withheld and not only the later 2.
        delete context;
        owner.reset();
        value.set(2);
        TestSupport::drainEvents();
        QCOMPARE(calls, 0);
    }

    void copiesShareOneValueAndModifyIsOneWrite() {
        Published<QStringList> list;
        Published<QStringList> copy = list;
        std::vector<QStringList> seen;
        auto sub = copy.subscribe(this, [&](const QStringList &v) { seen.push_back(v); });
        // Two appends inside one change must give one delivery: seen holds the initial empty list
        // and then {a, b}. A third entry would mean that an intermediate list got out, and the
        // drain below gives it time to appear.
        list.modify([](QStringList &l) {
            l << "a";
            l << "b";
        });
        QCOMPARE(copy.get(), (QStringList{"a", "b"}));
        QTRY_COMPARE_WITH_TIMEOUT(int(seen.size()), 2, TestSupport::eventWaitMs);
        QCOMPARE(seen.back(), (QStringList{"a", "b"}));
        TestSupport::drainEvents();
        QCOMPARE(int(seen.size()), 2);
    }

    // A change may read the value it modifies (the value before the change) and subscribe to it.
    void modifyLetsItsChangeReadAndSubscribe() {
        Published<int> value(1);
        int readInside = 0;
        std::vector<int> seen;
        Subscription subscribedInside;
        value.modify([&](int &v) {
            readInside = value.get();
            // Subscribing before v is assigned makes 1 the current value for this subscriber, so
            // it gets 1 first and then 2, the result of the change.
            subscribedInside = value.subscribe(this, [&](const int &w) { seen.push_back(w); });
            v = readInside + 1;
        });
        QCOMPARE(readInside, 1);
        QCOMPARE(value.get(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(seen, (std::vector<int>{1, 2}), TestSupport::eventWaitMs);
    }

    // A write from inside the change would be overwritten by the change's result: it stops the
    // process instead of being lost.
    void aWriteInsideModifyStopsTheProcess() {
        const auto child = TestSupport::runDeathScenario("writeInsideModify");
        QVERIFY(child.crashed);
        // A crash alone could have another cause; the message ties it to the write inside
        // modify().
        QVERIFY2(child.standardError.contains(
                     "a write of a published value inside the change of its own modify()"),
                 qPrintable(child.standardError));
    }

    // A subscriber's entry goes when its subscription ends, not at the next value, so a sink that
    // captures an owner of the publisher makes no cycle.
    void aSinkGoesWithItsSubscription() {
        QVERIFY(!sinkOutlivesItsSubscription(Published<int>(1)));
        QVERIFY(!sinkOutlivesItsSubscription(EventStream<int>()));
        QVERIFY(!sinkOutlivesItsSubscription(SyncPublished<int>(1)));
    }

    void operatorsTransformPerSubscription() {
        Published<int> value(1);
        std::vector<QString> mapped;
        std::vector<int> evens, distinct;
        SubscriptionBag bag;
        // Each chain starts from the current value 1 and then sees the six writes, so the
        // unfiltered one collects 7 values.
        bag += value.publisher()
                   .map([](int v) { return QString::number(v * 10); })
                   .subscribe(this, [&](const QString &s) { mapped.push_back(s); });
        bag += value.publisher().filter([](int v) { return v % 2 == 0; }).subscribe(this, [&](const int &v) {
            evens.push_back(v);
        });
        bag += value.publisher().removeDuplicates().subscribe(this,
                                                              [&](const int &v) { distinct.push_back(v); });
        for (int v : {1, 2, 2, 3, 4, 4})
            value.set(v);
        QTRY_COMPARE_WITH_TIMEOUT(int(mapped.size()), 7, TestSupport::eventWaitMs);
        QCOMPARE(mapped.back(), QString("40"));
        // filter() passes repeated values on, while removeDuplicates() drops a value equal to the
        // one before: 1, 2, 2, 3, 4, 4 becomes 1, 2, 3, 4.
        QCOMPARE(evens, (std::vector<int>{2, 2, 4, 4}));
        QCOMPARE(distinct, (std::vector<int>{1, 2, 3, 4}));
        bag.clear();
        // 6 is even and would pass the filter, so evens still ending in 4 shows that clearing the
        // bag ended the subscription.
        value.set(6);
        TestSupport::drainEvents();
        QCOMPARE(evens.back(), 4);
    }

    void combineLatestWaitsForBothThenPairsTheLatest() {
        Published<int> number(1);
        EventStream<QString> names;
        std::vector<std::pair<int, QString>> seen;
        auto sub = combineLatest(number.publisher(), names.publisher())
                       .subscribe(this, [&](const std::pair<int, QString> &p) { seen.push_back(p); });
        number.set(2);
        // Two numbers exist by now but no name, so nothing may be paired yet. The name then pairs
        // with 2, the latest number, and never with 1.
        TestSupport::drainEvents();
        QVERIFY(seen.empty());
        names.send("a");
        number.set(3);
        QTRY_COMPARE_WITH_TIMEOUT(int(seen.size()), 2, TestSupport::eventWaitMs);
        QCOMPARE(seen[0], std::make_pair(2, QString("a")));
        QCOMPARE(seen[1], std::make_pair(3, QString("a")));
    }

    void eventStreamDoesNotReplay() {
        EventStream<int> events;
        events.send(1);
        std::vector<int> seen;
        auto sub = events.subscribe(this, [&](const int &v) { seen.push_back(v); });
        events.send(2);
        QTRY_COMPARE_WITH_TIMEOUT(seen, (std::vector<int>{2}), TestSupport::eventWaitMs);
    }

    void syncPublishedDeliversBeforeReturning() {
        SyncPublished<int> value(1);
        std::vector<int> seen;
        Subscription inner;
        auto sub = value.subscribe(this, [&](const int &v) {
            seen.push_back(v);
            // Subscribing during a delivery is safe: the list is a snapshot.
            if (v == 2 && !inner.isActive())
                inner = value.subscribe(this, [&](const int &w) { seen.push_back(100 + w); });
        });
        QCOMPARE(seen, (std::vector<int>{1}));
        // The outer sink gets 2 and subscribes the inner one, which receives the current value at
        // once as 102. The inner sink is not in the snapshot being delivered, so 102 comes only
        // once.
        value.set(2);
        QCOMPARE(seen, (std::vector<int>{1, 2, 102}));
        sub.cancel();
        // With the outer subscription cancelled, only the inner sink gets the 3, as 103.
        value.set(3);
        QCOMPARE(seen, (std::vector<int>{1, 2, 102, 103}));
    }
};

VANTREL_TEST_CLASS(ReactiveTest)
#include "ReactiveTest.moc"
