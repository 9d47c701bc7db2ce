/*
 * Exercises the coroutine and threading helpers on the main thread's event loop: posted calls,
 * task handles and slots, shared and keyed tasks, streams, workers and an async lock. Most tests
 * start coroutines that write what happened to them into an Outcome or a vector, then move a
 * ManualClock or request a stop, and turn the event loop until the expected state shows. Waiting
 * coroutines resume on later turns, so a result is waited for and not read right after the call
 * that causes it. Clocks, slots and vectors are often passed by reference and have to outlive the
 * coroutines that use them.
 */
#include "Platform/Async/AsyncMutex.h"
#include "Platform/Async/AsyncStream.h"
#include "Platform/Async/Clock.h"
#include "Platform/Async/KeyedSharedTasks.h"
#include "Platform/Async/SharedTask.h"
#include "Platform/Async/TaskHandle.h"
#include "Platform/Async/Worker.h"
#include "Support/Await.h"
#include "Support/DeathTest.h"
#include "Support/TestMain.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtConcurrent>
#include <qcoro/qcoronetworkreply.h>
#include <thread>

using namespace Platform;
using TestSupport::awaitTask;
using namespace std::chrono_literals;

namespace {

// Collects how a task ended, for assertions outside the coroutine.
struct Outcome {
    bool done = false;
    bool cancelled = false;
    QString error;
};

// A stop request ends the sleep with CancelledError, which is caught here, so the caller's code
// after the co_await runs in both cases. Other exceptions pass through to the caller. The share of
// out lives in the coroutine's frame, so the result can be written even when the test has let go
// of the task.
QCoro::Task<void> sleepAndRecord(Clock &clock, std::chrono::milliseconds d, std::stop_token stop,
                                 std::shared_ptr<Outcome> out) {
    try {
        co_await clock.sleep(d, std::move(stop));
        out->done = true;
    } catch (const CancelledError &) {
        out->cancelled = true;
    }
}

// A task of a slot: sleeps, then, while it is still the slot's current task, records its generation
// and empties the slot.
QCoro::Task<void> sleepThenFinish(Clock &clock, std::chrono::milliseconds d, TaskSlot &slot,
                                  std::vector<TaskSlot::Generation> &finishedAsCurrent,
                                  std::shared_ptr<Outcome> out, std::stop_token stop,
                                  TaskSlot::Generation generation) {
    co_await sleepAndRecord(clock, d, std::move(stop), std::move(out));
    // Reached after a cancelled sleep too. After stop() the generation is still current and the
    // end steps run; after cancel(), claim() or another start() it is stale, and the slot, which
    // may hold a successor by then, must be left alone.
    if (slot.isCurrent(generation)) {
        finishedAsCurrent.push_back(generation);
        slot.finish(generation);
    }
}

// Records how a wait ended.
QCoro::Task<void> recordWait(QCoro::Task<void> wait, std::shared_ptr<Outcome> out) {
    try {
        co_await std::move(wait);
        out->done = true;
    } catch (const CancelledError &) {
        out->cancelled = true;
    }
}

// A main-thread object whose member coroutine guards itself against its own destruction.
class Owner : public QObject {
public:
    explicit Owner(Clock &clock)
        : clock_(clock) {}
    QCoro::Task<void> waitThenTouch(std::shared_ptr<Outcome> out) {
        QPointer<Owner> self(this);
        // From the moment the coroutine suspends, this object may be deleted. On resuming only
        // self and out may be used, as they live in the frame, until self has been checked;
        // QPointer turns null when the QObject is destroyed.
        co_await clock_.sleep(5ms);
        if (!self) {
            out->cancelled = true;
            co_return;
        }
        touched_ = true;
        out->done = true;
    }
    bool touched_ = false;

private:
    Clock &clock_;
};

} // namespace

// Runs in a child process, as the failed check ends the whole process instead of throwing. The
// text passed here is what the test looks for in the child's standard error.
VANTREL_DEATH_SCENARIO(mainThreadCheckOffMain) {
    std::thread([] { assertMainThread("Container::resolve"); }).join();
}

class AsyncTest : public QObject {
    Q_OBJECT

private slots:
    void postToMainKeepsOrderAcrossThreads() {
        std::vector<int> seen;
        QFuture<void> f = QtConcurrent::run([&seen] {
            for (int i = 0; i < 1000; ++i)
                postToMain([&seen, i] {
                    QVERIFY(isMainThread());
                    // Written and read on the main thread only, so the vector needs no lock
                    // although the calls are posted from a pool thread.
                    seen.push_back(i);
                });
        });
        f.waitForFinished();
        QTRY_COMPARE_WITH_TIMEOUT(int(seen.size()), 1000, TestSupport::eventWaitMs);
        // Together with the count of 1000 this shows that no call was lost, doubled or overtaken.
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
    }

    void postedCallsChainInPostingOrderWithoutATurnEach() {
        // A call posted from a posted call runs after its poster has returned and behind the calls
        // already queued; a chain of them (a hand-over from thread to stream to subscriber) runs without
        // a turn of the event loop per link.
        QStringList seen;
        postToMain([&seen] {
            seen << "a";
            postToMain([&seen] { seen << "a1"; });
            seen << "a returned";
        });
        postToMain([&seen] {
            seen << "b";
            postToMain([&seen] { seen << "b1"; });
        });
        // The queue starts as a, b. Running a puts a1 behind b, and running b puts b1 behind a1,
        // so the calls run as a, b, a1, b1, with "a returned" still inside the first.
        QTRY_COMPARE_WITH_TIMEOUT(seen, (QStringList{"a", "a returned", "b", "a1", "b1"}),
                                  TestSupport::eventWaitMs);

        constexpr int links = 40;
        int turns = 0;
        int linked = 0;
        QEventLoop loop;
        // The dispatcher emits awake() when it comes back from waiting for events, which makes it
        // a counter for turns of the loop.
        const QMetaObject::Connection counting = connect(
            QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, [&turns] { ++turns; });
        std::function<void()> link = [&] {
            if (++linked < links)
                postToMain(link);
            else
                loop.quit();
        };
        postToMain(link);
        // The way out if the chain breaks: the loop ends, linked stays below 40 and the comparison
        // fails instead of the test hanging.
        QTimer::singleShot(TestSupport::eventWaitMs, &loop, &QEventLoop::quit);
        loop.exec();
        disconnect(counting);
        QCOMPARE(linked, links);
        // At most 9 turns for 40 links. One turn per link would give around 40, while the bound
        // leaves room for wake-ups that have nothing to do with the chain.
        QVERIFY2(turns < links / 4, qPrintable(QString::number(turns)));
    }

    void aChainThatKeepsPostingLetsTimersRun() {
        struct Chain {
            bool timerFired = false;
            bool stopped = false;
            int linked = 0;
        };
        // Shared: the link queued when the timer fires runs after it.
        auto chain = std::make_shared<Chain>();
        std::function<void()> link = [chain, &link] {
            // After the timer has fired the next link sets stopped and posts nothing more. If the
            // timer were starved, the count would end the chain at a million links with timerFired
            // still false, which the last check reports.
            if (!chain->timerFired && ++chain->linked < 1'000'000)
                postToMain(link);
            else
                chain->stopped = true;
        };
        QTimer::singleShot(1ms, [chain] { chain->timerFired = true; });
        postToMain(link);
        QTRY_VERIFY_WITH_TIMEOUT(chain->stopped, TestSupport::eventWaitMs);
        QVERIFY2(chain->timerFired, "the chain ran to its end before the timer");
    }

    void aCallWaitingInALoopOfItsOwnGetsTheCallsItPosted() {
        // Not for product code, but a test's wait inside a posted call must not hang on the calls
        // that call posted before it began to wait.
        for (const bool blocking : {true, false}) {
            bool posted = false;
            bool ran = false;
            bool ended = false;
            postToMain([&] {
                // Queued while the outer call is still on the stack. If posted calls were handed
                // out only after the running one had returned, the wait below could not see this
                // one and would run into its time limit.
                postToMain([&posted] { posted = true; });
                if (blocking) {
                    QEventLoop loop;
                    QTimer poll;
                    connect(&poll, &QTimer::timeout, &loop, [&] {
                        if (posted)
                            loop.quit();
                    });
                    // Setting posted does not wake or end the nested loop, so a timer looks at it
                    // every millisecond.
                    poll.start(1ms);
                    QTimer::singleShot(TestSupport::eventWaitMs, &loop, &QEventLoop::quit);
                    loop.exec();
                    // Still false when the loop was ended by the time limit and not by the poll.
                    ran = posted;
                } else {
                    ran = TestSupport::runUntil([&posted] { return posted; }, TestSupport::eventWaitMs);
                }
                ended = true;
            });
            // Also keeps the locals alive: the posted calls write to them by reference and must be
            // over before the next round.
            QTRY_VERIFY_WITH_TIMEOUT(ended, TestSupport::eventWaitMs);
            QVERIFY2(ran, blocking ? "blocking loop" : "polling loop");
        }
    }

    void spawnLaterStartsTheTaskOnALaterTurn() {
        ManualClock clock;
        auto out = std::make_shared<Outcome>();
        bool started = false;
        spawnLater([&] {
            started = true;
            return sleepAndRecord(clock, 1ms, {}, out);
        });
        QVERIFY(!started);
        QTRY_VERIFY_WITH_TIMEOUT(started, TestSupport::eventWaitMs);
        // The sleeper exists only since the task has started. Moving the clock earlier would not
        // count towards its 1ms, and done would not come.
        clock.advance(1ms);
        QTRY_VERIFY_WITH_TIMEOUT(out->done, TestSupport::eventWaitMs);
    }

    void mainThreadCheckStopsTheProcessOffMain() {
        const auto child = TestSupport::runDeathScenario("mainThreadCheckOffMain");
        QVERIFY(child.crashed);
        QVERIFY2(child.standardError.contains("Container::resolve must be called on the main thread"),
                 qPrintable(child.standardError));
        // Returning at all is the check: on the main thread the same call must let the process go
        // on.
        assertMainThread("the test itself");
    }

    void cancellingTaskHandleEndsSleepOnALaterTurn() {
        SystemClock clock;
        auto out = std::make_shared<Outcome>();
        // The sleep is 10s on the real clock, so an early end can only come from the cancellation.
        auto handle = TaskHandle::start(
            [&clock, out](std::stop_token stop) { return sleepAndRecord(clock, 10s, std::move(stop), out); });
        QVERIFY(handle.isRunning());
        handle.cancel();
        // The wait never ends inside cancel().
        QVERIFY(!out->cancelled);
        QTRY_VERIFY_WITH_TIMEOUT(out->cancelled, TestSupport::eventWaitMs);
        QVERIFY(!out->done);
        // cancel() just requests the stop; the handle counts as running until the coroutine has
        // really ended, so this is waited for as well.
        QTRY_VERIFY_WITH_TIMEOUT(!handle.isRunning(), TestSupport::eventWaitMs);
    }

    void destroyingTaskHandleRequestsStop() {
        SystemClock clock;
        auto out = std::make_shared<Outcome>();
        {
            // The handle goes away at the end of this block, while the coroutine still sleeps. The
            // coroutine keeps its own share of out and refers to the clock, which is why both are
            // declared outside the block.
            auto handle = TaskHandle::start([&clock, out](std::stop_token stop) {
                return sleepAndRecord(clock, 10s, std::move(stop), out);
            });
        }
        QTRY_VERIFY_WITH_TIMEOUT(out->cancelled, TestSupport::eventWaitMs);
    }

    void destroyingOwnerMidAwaitIsSafe() {
        SystemClock clock;
        auto out = std::make_shared<Outcome>();
        auto *owner = new Owner(clock);
        // A QCoro task runs at once up to its first suspension, so the coroutine is already inside
        // its 5ms sleep when the owner is deleted on the next line.
        spawn(owner->waitThenTouch(out));
        delete owner;
        QTRY_VERIFY_WITH_TIMEOUT(out->cancelled, TestSupport::eventWaitMs);
        QVERIFY(!out->done);
    }

    void manualClockResumesDueSleepersInOrder() {
        ManualClock clock;
        std::vector<int> order;
        auto sleeper = [&clock, &order](std::chrono::milliseconds d, int id) -> QCoro::Task<void> {
            co_await clock.sleep(d);
            order.push_back(id);
        };
        // Started in the order 3, 1, 2 so that the order of waking can only come from the due
        // times and not from the order of starting.
        spawn(sleeper(300ms, 3));
        spawn(sleeper(100ms, 1));
        spawn(sleeper(200ms, 2));
        QCOMPARE(clock.pendingSleepers(), 3);
        // At 150ms only the sleeper due at 100ms is ready.
        clock.advance(150ms);
        QTRY_COMPARE_WITH_TIMEOUT(order, (std::vector<int>{1}), TestSupport::eventWaitMs);
        // The clock jumps to 1150ms, past both remaining due times in one step; the one due at
        // 200ms must still resume before the one due at 300ms.
        clock.advance(1s);
        QTRY_COMPARE_WITH_TIMEOUT(order, (std::vector<int>{1, 2, 3}), TestSupport::eventWaitMs);
        QCOMPARE(clock.pendingSleepers(), 0);
    }

    void taskSlotReplacesAndCancelsThePreviousTask() {
        ManualClock clock;
        TaskSlot slot;
        auto first = std::make_shared<Outcome>();
        auto second = std::make_shared<Outcome>();
        std::vector<TaskSlot::Generation> finishedAsCurrent;
        auto job = [&](std::shared_ptr<Outcome> out) {
            return [&, out](std::stop_token stop, TaskSlot::Generation generation) {
                return sleepThenFinish(clock, 100ms, slot, finishedAsCurrent, out, std::move(stop),
                                       generation);
            };
        };
        // Both tasks sleep on the same clock and share finishedAsCurrent. Starting the second
        // requests the stop of the first and makes g1 stale at once, before the first has ended.
        const auto g1 = slot.start(job(first));
        const auto g2 = slot.start(job(second));
        QVERIFY(g2 != g1);
        QVERIFY(!slot.isCurrent(g1));
        QVERIFY(slot.isCurrent(g2));
        QTRY_VERIFY_WITH_TIMEOUT(first->cancelled, TestSupport::eventWaitMs);
        clock.advance(100ms);
        QTRY_VERIFY_WITH_TIMEOUT(second->done, TestSupport::eventWaitMs);
        // Only g2 is listed: the first task also came to its end steps, but found its generation
        // stale and left the slot to the second.
        QCOMPARE(finishedAsCurrent, (std::vector<TaskSlot::Generation>{g2}));
        QVERIFY(!slot.isActive());

        // Work its caller awaits itself claims the slot: it cancels the task held, and a later claim
        // or start overtakes it in turn.
        auto third = std::make_shared<Outcome>();
        const auto g3 = slot.start(job(third));
        const auto claimed = slot.claim();
        QVERIFY(!slot.isCurrent(g3));
        QVERIFY(slot.isCurrent(claimed));
        // A claim makes a generation current without a task behind it, so the slot is not active
        // although claimed is current.
        QVERIFY(!slot.isActive());
        QTRY_VERIFY_WITH_TIMEOUT(third->cancelled, TestSupport::eventWaitMs);
        const auto reclaimed = slot.claim();
        QVERIFY(!slot.isCurrent(claimed));
        QVERIFY(slot.isCurrent(reclaimed));
        auto fourth = std::make_shared<Outcome>();
        slot.start(job(fourth));
        QVERIFY(!slot.isCurrent(reclaimed));
        slot.cancel();
        QTRY_VERIFY_WITH_TIMEOUT(fourth->cancelled, TestSupport::eventWaitMs);
        // The third task was overtaken by a claim and the fourth by cancel(), so neither added its
        // generation.
        QCOMPARE(finishedAsCurrent, (std::vector<TaskSlot::Generation>{g2}));
    }

    // stop() ends the task's waits but leaves it current, so it still runs its end steps; cancel()
    // gives the slot up at once, and the task skips them.
    void taskSlotStopLetsTheTaskRunItsEndSteps() {
        ManualClock clock;
        TaskSlot slot;
        std::vector<TaskSlot::Generation> finishedAsCurrent;
        auto stopped = std::make_shared<Outcome>();
        auto cancelled = std::make_shared<Outcome>();
        auto job = [&](std::shared_ptr<Outcome> out) {
            return [&, out](std::stop_token stop, TaskSlot::Generation generation) {
                return sleepThenFinish(clock, 100ms, slot, finishedAsCurrent, out, std::move(stop),
                                       generation);
            };
        };

        const auto first = slot.start(job(stopped));
        slot.stop();
        QVERIFY(slot.isCurrent(first));
        // The stop is only requested here. The task wakes on a later turn, finds itself still
        // current and empties the slot with finish().
        QVERIFY(slot.isActive());
        QTRY_VERIFY_WITH_TIMEOUT(stopped->cancelled, TestSupport::eventWaitMs);
        QCOMPARE(finishedAsCurrent, (std::vector<TaskSlot::Generation>{first}));
        QVERIFY(!slot.isActive());

        const auto second = slot.start(job(cancelled));
        slot.cancel();
        QVERIFY(!slot.isCurrent(second));
        QTRY_VERIFY_WITH_TIMEOUT(cancelled->cancelled, TestSupport::eventWaitMs);
        // The second generation is missing, as cancel() had made it stale before the task woke up.
        QCOMPARE(finishedAsCurrent, (std::vector<TaskSlot::Generation>{first}));
    }

    // A waiter waits for the task the slot held when it began to wait, also once that task has been
    // replaced; its own stop ends only its wait; with no task running it returns at once.
    void taskSlotFinishedWaitsForTheTaskHeldThen() {
        ManualClock clock;
        TaskSlot slot;
        std::vector<TaskSlot::Generation> finishedAsCurrent;
        awaitTask(slot.finished(), 1s);

        auto first = std::make_shared<Outcome>();
        slot.start([&](std::stop_token stop, TaskSlot::Generation generation) {
            return sleepThenFinish(clock, 100ms, slot, finishedAsCurrent, first, std::move(stop), generation);
        });
        auto firstWaiter = std::make_shared<Outcome>();
        // finished() begins to run when it is called, since QCoro tasks start eagerly. It
        // therefore takes hold of the first task here, before the next start() replaces it.
        spawn(recordWait(slot.finished(), firstWaiter));

        auto second = std::make_shared<Outcome>();
        slot.start([&](std::stop_token stop, TaskSlot::Generation generation) {
            return sleepThenFinish(clock, 100ms, slot, finishedAsCurrent, second, std::move(stop),
                                   generation);
        });
        std::stop_source impatience;
        auto impatient = std::make_shared<Outcome>();
        auto patient = std::make_shared<Outcome>();
        // Two waiters on the second task, one with a stop of its own, to show that ending one wait
        // touches neither the other nor the task.
        spawn(recordWait(slot.finished(impatience.get_token()), impatient));
        spawn(recordWait(slot.finished(), patient));

        // The replaced task ends on a later turn, and its waiter after it.
        QVERIFY(!firstWaiter->done);
        QTRY_VERIFY_WITH_TIMEOUT(firstWaiter->done, TestSupport::eventWaitMs);
        QVERIFY(first->cancelled);
        impatience.request_stop();
        QTRY_VERIFY_WITH_TIMEOUT(impatient->cancelled, TestSupport::eventWaitMs);
        // The second task is still asleep, as the clock has not been moved yet; the impatient
        // waiter's stop must not have reached it.
        QVERIFY(slot.isActive());
        QVERIFY(!patient->done);

        clock.advance(100ms);
        QTRY_VERIFY_WITH_TIMEOUT(patient->done, TestSupport::eventWaitMs);
        QVERIFY(second->done);
        QVERIFY(!slot.isActive());
    }

    void sharedTaskGivesEveryWaiterTheSameOutcome() {
        ManualClock clock;
        auto op = [&clock](std::stop_token stop) -> QCoro::Task<int> {
            // The coroutine is an inner lambda without captures. A coroutine lambda reads its
            // captures through the closure object, which may be gone when it resumes, while its
            // parameters are kept in the frame. The clock is still a reference and has to outlive
            // the task.
            return [](Clock &clock, std::stop_token stop) -> QCoro::Task<int> {
                co_await clock.sleep(10ms, stop);
                co_return 42;
            }(clock, std::move(stop));
        };
        auto shared = SharedTask<int>::start(op);
        std::vector<int> values;
        auto waiter = [&values](SharedTask<int> s) -> QCoro::Task<void> {
            values.push_back(co_await s.wait());
        };
        for (int i = 0; i < 3; ++i)
            spawn(waiter(shared));
        // Moved only after all three waiters have begun to wait, so one run of the operation has
        // to serve them all.
        clock.advance(10ms);
        QTRY_COMPARE_WITH_TIMEOUT(values, (std::vector<int>{42, 42, 42}), TestSupport::eventWaitMs);
        // A late waiter gets the value too.
        QCOMPARE(awaitTask(shared.wait()), 42);
    }

    void sharedTaskSharesErrorsAndCancellation() {
        auto failing = SharedTask<int>::start([](std::stop_token) -> QCoro::Task<int> {
            return []() -> QCoro::Task<int> {
                // The co_return after the throw makes this lambda a coroutine. The error is
                // therefore kept in the task and reaches those who wait, instead of being thrown
                // out of start().
                throw Error("backend down");
                co_return 0;
            }();
        });
        // Waits twice, as the error must be handed out again and not be used up by the first
        // waiter.
        for (int i = 0; i < 2; ++i) {
            try {
                awaitTask(failing.wait());
                QFAIL("expected the operation's error");
            } catch (const Error &e) {
                QCOMPARE(QString(e.what()), QString("backend down"));
            }
        }

        ManualClock clock;
        auto pending = SharedTask<int>::start([&clock](std::stop_token stop) {
            return [](Clock &clock, std::stop_token stop) -> QCoro::Task<int> {
                co_await clock.sleep(1h, stop);
                co_return 1;
            }(clock, std::move(stop));
        });
        // A waiter's own stop ends only its wait.
        std::stop_source mine;
        auto impatient = std::make_shared<Outcome>();
        auto patient = std::make_shared<Outcome>();
        auto waitOn = [](SharedTask<int> s, std::stop_token st,
                         std::shared_ptr<Outcome> out) -> QCoro::Task<void> {
            try {
                co_await s.wait(st);
                out->done = true;
            } catch (const CancelledError &) {
                out->cancelled = true;
            }
        };
        spawn(waitOn(pending, mine.get_token(), impatient));
        spawn(waitOn(pending, {}, patient));
        mine.request_stop();
        QTRY_VERIFY_WITH_TIMEOUT(impatient->cancelled, TestSupport::eventWaitMs);
        QVERIFY(!pending.isFinished());
        pending.cancel();
        QTRY_VERIFY_WITH_TIMEOUT(patient->cancelled, TestSupport::eventWaitMs);
        // The operation passed its stop token to the sleep, so cancelling it also takes the
        // sleeper off the clock.
        QCOMPARE(clock.pendingSleepers(), 0);
    }

    // Callers of one key share its operation; a cancel ends it for its callers at once, while its
    // body runs on; the next caller starts anew, and the old body's end leaves that one in place.
    // Once ended, an operation is forgotten (its value freed).
    void keyedSharedTasksShareByKeyAndForgetOnlyTheirOwn() {
        ManualClock clock;
        KeyedSharedTasks<QString, std::shared_ptr<int>> tasks;
        int started = 0;
        int ended = 0;
        // The body ignores its stop token, as one does that is past its last cancellable step.
        auto operation = [&](std::chrono::milliseconds duration) {
            return [&, duration](std::stop_token) {
                // Counts calls of the operation, which join() makes only when it has no running
                // one for the key. The count is also passed on as the id and becomes the value: 1
                // for the first "a", 2 for "b", 3 for the second "a".
                ++started;
                return [](Clock &clock, std::chrono::milliseconds duration, int id,
                          int &ended) -> QCoro::Task<std::shared_ptr<int>> {
                    co_await clock.sleep(duration);
                    ++ended;
                    co_return std::make_shared<int>(id);
                }(clock, duration, started, ended);
            };
        };

        const auto first = tasks.join("a", operation(10ms));
        QVERIFY(tasks.join("a", operation(10ms)) == first);
        const auto other = tasks.join("b", operation(10ms));
        QVERIFY(!(other == first));
        QCOMPARE(started, 2);

        tasks.cancel("a");
        // The waiter is cancelled although the clock stands still and the body of this operation
        // sleeps on.
        QVERIFY_THROWS_EXCEPTION(CancelledError, awaitTask(first.wait()));
        auto second = std::make_optional(tasks.join("a", operation(50ms)));
        QCOMPARE(started, 3);
        // At 20ms the two 10ms bodies are over, while the second "a", due at 50ms, still runs.
        clock.advance(20ms); // the cancelled body and "b" end
        QCOMPARE(*awaitTask(other.wait()), 2);
        // Had the end of the cancelled body removed the entry for "a", this join would start a
        // fourth operation and not return the second one.
        QVERIFY(tasks.join("a", operation(10ms)) == *second);
        QCOMPARE(started, 3);

        clock.advance(50ms);
        // Held weakly, so that the test itself does not keep the value alive. The reset() on the
        // next line drops its last handle, which leaves the table as the only possible owner.
        const std::weak_ptr<int> value = awaitTask(second->wait());
        second.reset();
        // The table held the value only until it forgot the ended operation.
        QTRY_VERIFY_WITH_TIMEOUT(value.expired(), TestSupport::eventWaitMs);
        const auto third = tasks.join("a", operation(10ms));
        QCOMPARE(started, 4);
        tasks.cancelAll();
        QVERIFY_THROWS_EXCEPTION(CancelledError, awaitTask(third.wait()));
        clock.advance(10ms);
        // Four bodies started and four must end, the cancelled ones included. They refer to ended
        // and to the clock on this stack, so the test may not return before they are through.
        QTRY_COMPARE_WITH_TIMEOUT(ended, 4, TestSupport::eventWaitMs);
    }

    void asyncStreamDeliversValuesThenEnd() {
        auto stream = AsyncStream<int>::start([](AsyncStream<int>::Sink sink) -> QCoro::Task<void> {
            return [](AsyncStream<int>::Sink sink) -> QCoro::Task<void> {
                // Forty is more than the 16 values a stream holds undelivered, so the producer has
                // to be suspended and resumed on the way.
                for (int i = 1; i <= 40; ++i)
                    if (!co_await sink.send(i))
                        co_return;
            }(sink);
        });
        std::vector<int> got;
        // An empty optional marks the end of the stream. The loop tests whether there is a value,
        // not whether the number is zero.
        while (auto v = awaitTask(stream.next()))
            got.push_back(*v);
        QCOMPARE(int(got.size()), 40);
        QCOMPARE(got.front(), 1);
        QCOMPARE(got.back(), 40);
        // The end is lasting: asking once more gives the end again and does not wait.
        QVERIFY(!awaitTask(stream.next()));
    }

    void asyncStreamEndsWithTheProducersError() {
        auto stream = AsyncStream<int>::start([](AsyncStream<int>::Sink sink) {
            return [](AsyncStream<int>::Sink sink) -> QCoro::Task<void> {
                co_await sink.send(7);
                throw Error("connection lost");
            }(sink);
        });
        // The value sent before the error comes first; the error takes the place of the normal end
        // and is thrown by the following next().
        QCOMPARE(awaitTask(stream.next()).value(), 7);
        QVERIFY_THROWS_EXCEPTION(Error, awaitTask(stream.next()));
    }

    void asyncStreamAppliesBackPressureAndStopsTheProducerWhenDropped() {
        struct Progress {
            int sent = 0;
            bool stoppedByConsumer = false;
            bool ended = false;
        };
        // Shared with the producer, which still has to note its end after the stream has been
        // dropped.
        auto progress = std::make_shared<Progress>();
        auto produce = [progress](AsyncStream<int>::Sink sink) {
            return [](AsyncStream<int>::Sink sink, std::shared_ptr<Progress> p) -> QCoro::Task<void> {
                for (int i = 0; i < 1000; ++i) {
                    // send() suspends while the stream is full and gives false once the consumer
                    // is gone; the producer must leave its loop then.
                    if (!co_await sink.send(i)) {
                        p->stoppedByConsumer = true;
                        break;
                    }
                    ++p->sent;
                }
                p->ended = true;
            }(sink, progress);
        };
        {
            auto stream = AsyncStream<int>::start(produce);
            // One value is taken. With 16 more held undelivered, the producer can have got at most
            // 17 sends through when it is checked below.
            QCOMPARE(awaitTask(stream.next()).value(), 0);
            // The producer runs on posted turns: once they are all given, it has gone as far as it can.
            TestSupport::drainEvents();
            // The producer is held at 16 undelivered values, not racing ahead.
            QVERIFY(progress->sent <= 17);
            QVERIFY(!progress->ended);
        }
        // Leaving the block drops the stream. The send that was waiting for room then gives false,
        // so the loop breaks long before its 1000 values.
        QTRY_VERIFY_WITH_TIMEOUT(progress->ended, TestSupport::eventWaitMs);
        QVERIFY(progress->stoppedByConsumer);
    }

    void asyncStreamNextIsCancellable() {
        std::stop_source producerStop;
        // This producer sends nothing and sleeps until its own token is stopped, so a reader has
        // to wait.
        auto stream = AsyncStream<int>::start([token = producerStop.get_token()](AsyncStream<int>::Sink) {
            return [](std::stop_token token) -> QCoro::Task<void> {
                SystemClock clock;
                co_await clock.sleep(1h, token);
            }(token);
        });
        std::stop_source reader;
        QTimer::singleShot(10, [&reader] { reader.request_stop(); });
        QVERIFY_THROWS_EXCEPTION(CancelledError, awaitTask(stream.next(reader.get_token())));
        // Now the producer's sleep is cancelled, and its CancelledError is what the stream ends
        // with. The last next() has no token of its own, so the exception can only come from
        // there.
        producerStop.request_stop();
        QVERIFY_THROWS_EXCEPTION(CancelledError, awaitTask(stream.next()));
    }

    void onWorkerRunsOffMainAndRethrowsTheOriginalError() {
        const auto result = awaitTask(onWorker([] { return !isMainThread(); }));
        QVERIFY(result);
        struct DiskFull : Error {
            DiskFull()
                : Error("disk full") {}
        };
        // The caught type must be DiskFull itself and not just its base Error. The declared int
        // gives the call a result type although the lambda only throws.
        QVERIFY_THROWS_EXCEPTION(DiskFull, awaitTask(onWorker([]() -> int { throw DiskFull(); })));
        awaitTask(onWorker([] {}));
    }

    void serialExecutorKeepsSubmissionOrder() {
        SerialExecutor executor;
        auto log = std::make_shared<std::vector<int>>();
        auto mutex = std::make_shared<std::mutex>();
        for (int i = 0; i < 50; ++i)
            executor.post([log, mutex, i] {
                // Every seventh job, 0, 7, 14 and so on, is slowed down, so that jobs running side
                // by side would let the following ones overtake it.
                if (i % 7 == 0)
                    QThread::msleep(1);
                std::lock_guard lock(*mutex);
                log->push_back(i);
            });
        // Submitted behind the 50 posts, so when it runs they must all have finished and it counts
        // 50 entries.
        QCOMPARE(awaitTask(executor.run([log, mutex] {
                     std::lock_guard lock(*mutex);
                     return int(log->size());
                 })),
                 50);
        QVERIFY(std::is_sorted(log->begin(), log->end()));
    }

    void asyncMutexServesInOrderAndSkipsCancelledWaiters() {
        AsyncMutex mutex;
        ManualClock clock;
        std::vector<int> order;
        auto worker = [&](int id, std::stop_token stop) -> QCoro::Task<void> {
            return [](AsyncMutex &m, Clock &c, std::vector<int> &order, int id,
                      std::stop_token stop) -> QCoro::Task<void> {
                try {
                    // The guard is held across the sleep and gives up the lock when the try block
                    // is left, which lets the next waiter in.
                    auto guard = co_await m.lock(stop);
                    order.push_back(id);
                    co_await c.sleep(10ms);
                } catch (const CancelledError &) {
                    // A waiter cancelled before it got the lock is noted by its negative id, which
                    // keeps both outcomes in one ordered list.
                    order.push_back(-id);
                }
            }(mutex, clock, order, id, std::move(stop));
        };
        std::stop_source cancelTwo;
        spawn(worker(1, {}));
        spawn(worker(2, cancelTwo.get_token()));
        spawn(worker(3, {}));
        // Worker 1 holds the lock and sleeps, while 2 and 3 queue behind it. The stop takes 2 out
        // of the queue at once, without waiting for the lock, so -2 is noted before the clock
        // moves.
        cancelTwo.request_stop();
        QTRY_COMPARE_WITH_TIMEOUT(order, (std::vector<int>{1, -2}), TestSupport::eventWaitMs);
        // Worker 1 releases the lock at 10ms, and it must go to 3, past the place that 2 had given
        // up.
        clock.advance(10ms);
        QTRY_COMPARE_WITH_TIMEOUT(order, (std::vector<int>{1, -2, 3}), TestSupport::eventWaitMs);
        clock.advance(10ms);
        QTRY_VERIFY_WITH_TIMEOUT(!mutex.isLocked(), TestSupport::eventWaitMs);
    }

    // A coroutine that owns its network reply, against a local HTTP responder.
    void coroutineNetworkRoundTrip() {
        QTcpServer server;
        // Port 0 lets the system choose a free port; the URL below asks the server which one it
        // got.
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        connect(&server, &QTcpServer::newConnection, &server, [&server] {
            auto *socket = server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                // The blank line ends the request's headers; nothing is answered before it has
                // been seen.
                if (!socket->readAll().contains("\r\n\r\n"))
                    return;
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n"
                              "Connection: close\r\n\r\nhello");
                socket->disconnectFromHost();
            });
        });
        QNetworkAccessManager network;
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()));
        auto fetch = [](QNetworkAccessManager &network, QUrl url) -> QCoro::Task<QByteArray> {
            // Owns the reply for as long as the coroutine runs. It is released with deleteLater()
            // because the coroutine resumes out of the reply's own finished signal, where deleting
            // the reply directly is not allowed.
            std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
                network.get(QNetworkRequest(url)), [](QNetworkReply *r) { r->deleteLater(); });
            // Waits until the reply has finished, so that readAll() returns the whole body and not
            // just the part that has arrived.
            co_await reply.get();
            co_return reply->readAll();
        };
        QCOMPARE(awaitTask(fetch(network, url)), QByteArray("hello"));
    }
};

VANTREL_TEST_CLASS(AsyncTest)
#include "AsyncTest.moc"
