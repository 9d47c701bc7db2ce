#include "Platform/Async/MainThread.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <deque>
#include <exception>
#include <mutex>

Q_LOGGING_CATEGORY(platformLog, "vantrel.platform")

namespace Platform {

namespace {

// The calls posted to the main thread, in posting order, run by a posted event of Qt's that drains
// them. Qt runs an event posted while it delivers posted events only on the loop's next turn (a poll,
// a wake-up write and its read), so a chain of calls that each post the next (a worker's result
// resumes a stream's reader, which wakes its consumer, which publishes a value to its subscribers)
// cost one turn per link. A drain runs the calls posted during it as well, one after another: the
// whole chain in one turn, each call still on its own, after its poster has returned, FIFO with
// every other posted call. A drain stops after the calls queued at its start plus chainedCallsPerTurn
// more, so a chain that keeps posting lets timers, input and painting have their turn.
class MainQueue {
public:
    // Never destroyed: a pool thread may still post while the process's statics are destroyed.
    static MainQueue &instance() {
        static auto *const queue = new MainQueue;
        return *queue;
    }

    void post(std::function<void()> fn) {
        std::unique_lock lock(mutex_);
        calls_.push_back(std::move(fn));
        // A drain on the main thread's stack reaches this call when the one running returns.
        if (armed_ || (draining_ > 0 && isMainThread()))
            return;
        armed_ = true;
        lock.unlock();
        postDrainEvent();
    }

private:
    static constexpr qsizetype chainedCallsPerTurn = 64;

    // Owns the armed flag while in Qt's queue: dropped unrun (the application ends first), it drops the
    // calls waiting with it, as Qt drops posted events, and lets a later application post again.
    class DrainEvent {
    public:
        DrainEvent() = default;
        DrainEvent(DrainEvent &&other) noexcept
            : owned_(std::exchange(other.owned_, false)) {}
        DrainEvent &operator=(DrainEvent &&) = delete;
        ~DrainEvent() {
            if (owned_)
                instance().dropCalls();
        }
        void operator()() {
            owned_ = false;
            instance().drain();
        }

    private:
        bool owned_ = true;
    };

    static void postDrainEvent() {
        auto *app = QCoreApplication::instance();
        if (!app) {
            qCWarning(platformLog) << "postToMain without an application object; call dropped";
            instance().dropCalls();
            return;
        }
        QMetaObject::invokeMethod(app, DrainEvent(), Qt::QueuedConnection);
    }

    void drain() {
        watchNestedLoops();
        std::unique_lock lock(mutex_);
        armed_ = false;
        qsizetype budget = qsizetype(calls_.size()) + chainedCallsPerTurn;
        ++draining_;
        while (!calls_.empty() && budget-- > 0) {
            std::function<void()> fn = std::move(calls_.front());
            calls_.pop_front();
            lock.unlock();
            run(fn);
            fn = nullptr; // its captures go before the next call runs, as with one event per call
            lock.lock();
        }
        --draining_;
        armRemaining(lock);
    }

    // The calls left (budget spent) or posted unarmed by a call that ran an event loop of its own get
    // a drain event of their own.
    void armRemaining(std::unique_lock<std::mutex> &lock) {
        if (calls_.empty() || armed_)
            return;
        armed_ = true;
        lock.unlock();
        postDrainEvent();
    }

    // Event loops inside a call are not for product code, but a test's wait may run one: the calls
    // that call posted unarmed must still run in that loop.
    void watchNestedLoops() {
        QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
        if (!dispatcher || dispatcher == watched_)
            return;
        watched_ = dispatcher;
        const auto armInNestedLoop = [this] {
            if (draining_ == 0) // the main loop's own turns: nothing to look at
                return;
            std::unique_lock lock(mutex_);
            armRemaining(lock);
        };
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, armInNestedLoop);
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, dispatcher, armInNestedLoop);
    }

    static void run(const std::function<void()> &fn) {
        try {
            fn();
        } catch (const std::exception &e) {
            qCCritical(platformLog) << "uncaught exception in a main-thread call:" << e.what();
        } catch (...) {
            qCCritical(platformLog) << "uncaught non-standard exception in a main-thread call";
        }
    }

    void dropCalls() {
        std::deque<std::function<void()>> dropped;
        {
            const std::lock_guard lock(mutex_);
            armed_ = false;
            dropped.swap(calls_);
        }
    }

    std::mutex mutex_;
    std::deque<std::function<void()>> calls_;
    bool armed_ = false; // a drain event is in Qt's queue
    // Drains on the main thread's stack (more than one only in a nested loop); changed under the mutex.
    std::atomic<int> draining_ = 0;
    QPointer<QAbstractEventDispatcher> watched_;
};

} // namespace

bool isMainThread() {
    const auto *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void assertMainThread(const char *where) {
    if (!isMainThread())
        qFatal("%s must be called on the main thread", where ? where : "This operation");
}

void postToMain(std::function<void()> fn) {
    MainQueue::instance().post(std::move(fn));
}

} // namespace Platform
