// The drain every test program runs after its tests, and fixtures run within them: work still on
// Qt's global thread pool or on a serial executor comes back to the main thread before it returns,
// also when what comes back hands out more work, and values released to the pool are gone.
#include "Platform/Async/PendingWork.h"
#include "Platform/Async/Spawn.h"
#include "Platform/Async/Worker.h"
#include "Support/TestMain.h"

#include <QRegularExpression>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <atomic>

namespace {

QCoro::Task<void> twoSlowSteps(std::shared_ptr<int> stepsDone) {
    for (int step = 0; step < 2; ++step) {
        co_await Platform::onWorker([] {
            QThread::msleep(200);
            return 0;
        });
        ++*stepsDone;
    }
}

QCoro::Task<void> twoSlowSerialSteps(std::shared_ptr<Platform::SerialExecutor> executor,
                                     std::shared_ptr<int> stepsDone) {
    for (int step = 0; step < 2; ++step) {
        auto slow = [] {
            QThread::msleep(100);
            return 0;
        };
        co_await executor->run(slow);
        ++*stepsDone;
    }
}

// Records the thread that destroys it (a moved-from one records nothing).
struct Watched {
    std::shared_ptr<std::atomic<QThread *>> destroyedOn;
    ~Watched() {
        if (destroyedOn)
            *destroyedOn = QThread::currentThread();
    }
    Watched(std::shared_ptr<std::atomic<QThread *>> where)
        : destroyedOn(std::move(where)) {}
    Watched(Watched &&) = default;
};

std::shared_ptr<std::atomic<QThread *>> nowhere() {
    return std::make_shared<std::atomic<QThread *>>(nullptr);
}

QCoro::Task<void> noteWorkerThread(std::shared_ptr<QThread *> thread) {
    auto which = [] { return QThread::currentThread(); };
    *thread = co_await Platform::onWorker(which);
}

} // namespace

class DrainEventsTest : public QObject {
    Q_OBJECT

private slots:
    void waitsForTheGlobalPoolAndWhatItStartsNext() {
        auto stepsDone = std::make_shared<int>(0);
        Platform::spawn(twoSlowSteps(stepsDone));
        TestSupport::drainEvents();
        QCOMPARE(*stepsDone, 2);
    }

    // With every pool thread busy, the next jobs wait in the pool's queue, not on a thread: as on a
    // machine with few cores, here with a pool of one thread.
    void waitsForJobsQueuedBehindBusyThreads() {
        QThreadPool *pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        pool->setMaxThreadCount(1);
        auto stepsDone = std::make_shared<int>(0);
        Platform::spawn(twoSlowSteps(stepsDone));
        Platform::spawn(twoSlowSteps(stepsDone));
        TestSupport::drainEvents();
        pool->setMaxThreadCount(threads);
        QCOMPARE(*stepsDone, 4);
    }

    void waitsForSerialExecutors() {
        auto executor = std::make_shared<Platform::SerialExecutor>();
        auto stepsDone = std::make_shared<int>(0);
        Platform::spawn(twoSlowSerialSteps(executor, stepsDone));
        executor->post([stepsDone] { QThread::msleep(100); });
        TestSupport::drainEvents();
        QCOMPARE(*stepsDone, 2);
        QCOMPARE(Platform::workInFlight(), 0);
    }

    // A job that has run is not over while its result waits in the main thread's queue: a drain that
    // looked only at the pool's threads could return just before it was handed back.
    void aJobCountsUntilItsResultIsBack() {
        auto stepsDone = std::make_shared<int>(0);
        Platform::spawn(twoSlowSteps(stepsDone));
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
        QCOMPARE(Platform::workInFlight(), 1);
        TestSupport::drainEvents();
        QCOMPARE(*stepsDone, 2);
        QCOMPARE(Platform::workInFlight(), 0);
    }

    // Values released on the main thread start no job of their own: the next job takes them and
    // destroys them on its thread. Without one they get a job of their own after a while, or at once
    // in a drain.
    void releasedValuesGoWithTheNextJob() {
        const auto first = nowhere();
        const auto second = nowhere();
        Platform::releaseOnWorker(Watched(first));
        Platform::releaseOnWorker(Watched(second));
        QThread::msleep(20);
        QCOMPARE(first->load(), nullptr);
        const auto worker = std::make_shared<QThread *>(nullptr);
        Platform::spawn(noteWorkerThread(worker));
        TestSupport::drainEvents();
        QVERIFY(*worker && *worker != QThread::currentThread());
        QCOMPARE(first->load(), *worker);
        QCOMPARE(second->load(), *worker);

        const auto waiting = nowhere();
        Platform::releaseOnWorker(Watched(waiting));
        QTRY_VERIFY_WITH_TIMEOUT(waiting->load() != nullptr, 5 * int(Platform::leftoverWait.count()));
        QVERIFY(waiting->load() != QThread::currentThread());
        const auto drained = nowhere();
        Platform::releaseOnWorker(Watched(drained));
        TestSupport::drainEvents();
        QVERIFY(drained->load() != nullptr && drained->load() != QThread::currentThread());
        QCOMPARE(Platform::workInFlight(), 0);
    }

    // A drain that gives up says so, naming what is left, rather than letting the caller go on to
    // compare half-finished work in silence.
    void warnsWhenItGivesUp() {
        auto release = std::make_shared<QSemaphore>();
        auto executor = std::make_shared<Platform::SerialExecutor>();
        QThreadPool::globalInstance()->start([release] { release->acquire(); });
        executor->post([release] { release->acquire(); });
        QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression("gave up after 50 ms: 1 busy thread\\(s\\) on the global pool, 1 "
                               "job\\(s\\) not back yet"));
        Platform::finishPendingWork(std::chrono::milliseconds(50));
        release->release(2);
        TestSupport::drainEvents();
        QCOMPARE(Platform::workInFlight(), 0);
    }
};

VANTREL_TEST_CLASS(DrainEventsTest)
#include "DrainEventsTest.moc"
