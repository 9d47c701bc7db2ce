#pragma once
// CPU work and file I/O off the main thread. `co_await onWorker(fn)` runs fn on the shared pool and
// resumes the coroutine on the main thread with fn's value, or rethrows fn's exception as it was
// thrown. fn takes copies (never `this` or a shared mutable value) and returns a value. The work is
// not cancellable once started: cancel by checking a token inside fn. Large values the main thread
// lets go are destroyed on the pool as well (releaseOnWorker), riding with the next job. Work that may
// take long for reasons outside the app (decoding what a remote host sent) goes to a pool of its own
// (onPool), so that it never keeps the shared pool from the app's own work.
// SerialExecutor runs its work on one thread in submission order, so a later write never lands
// before an earlier one.
#include "Platform/Async/MainThread.h"

#include <QThreadPool>
#include <qcoro/qcorotask.h>

#include <atomic>
#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace Platform {

namespace detail {

// Work given to a worker and not yet over: a job still running or queued, or one whose coroutine
// has yet to resume on the main thread.
inline std::atomic<int> workInFlight{0};

// Values the main thread released that no job has taken yet (releaseOnWorker).
using Leftovers = std::vector<std::shared_ptr<const void>>;
void leave(std::shared_ptr<const void> value);
// The main thread's leftovers, which the caller's job takes; none off the main thread.
Leftovers takeLeftovers();

template <typename R>
struct WorkerOutcome {
    std::optional<R> value;
    std::exception_ptr error;
    R take() {
        if (error)
            std::rethrow_exception(error);
        return std::move(*value);
    }
};

template <>
struct WorkerOutcome<void> {
    std::exception_ptr error;
    void take() {
        if (error)
            std::rethrow_exception(error);
    }
};

template <typename F>
class PoolAwaiter {
public:
    using Result = std::invoke_result_t<F &>;

    // The work counts in workInFlight from its start until the coroutine has resumed. The leftovers
    // are destroyed with the job, after its result is on its way.
    PoolAwaiter(QThreadPool *pool, F fn, Leftovers leftovers = {})
        : pool_(pool)
        , fn_(std::move(fn))
        , leftovers_(std::move(leftovers)) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        // The outcome is shared with the pool thread, which may still be unwinding when the
        // coroutine has resumed; the function object moves to the pool thread with it.
        auto outcome = outcome_;
        ++workInFlight;
        pool_->start([outcome, handle, fn = std::move(fn_), leftovers = std::move(leftovers_)]() mutable {
            try {
                if constexpr (std::is_void_v<Result>)
                    fn();
                else
                    outcome->value.emplace(fn());
            } catch (...) {
                outcome->error = std::current_exception();
            }
            postToMain([handle] {
                --workInFlight;
                handle.resume();
            });
        });
    }
    Result await_resume() { return outcome_->take(); }

private:
    QThreadPool *pool_;
    F fn_;
    Leftovers leftovers_;
    std::shared_ptr<WorkerOutcome<Result>> outcome_ = std::make_shared<WorkerOutcome<Result>>();
};

} // namespace detail

// Work given to the shared pool or to a serial executor and not over yet (for a posted job, until it
// has run; for an awaited one, until its coroutine has resumed): what a test waits for before it
// takes the process for idle. A job that has run is not over while its result waits in the main
// thread's queue.
inline int workInFlight() {
    return detail::workInFlight;
}

// Runs fn on the shared worker pool; the awaiting coroutine resumes on the main thread. Started on
// the main thread, the job also destroys the values released since the last job (releaseOnWorker).
template <typename F>
QCoro::Task<std::invoke_result_t<F &>> onWorker(F fn) {
    co_return co_await detail::PoolAwaiter<F>(QThreadPool::globalInstance(), std::move(fn),
                                              detail::takeLeftovers());
}

// Runs fn on pool, as onWorker does on the shared one; values released on the main thread stay for
// the shared pool's next job.
template <typename F>
QCoro::Task<std::invoke_result_t<F &>> onPool(QThreadPool *pool, F fn) {
    co_return co_await detail::PoolAwaiter<F>(pool, std::move(fn));
}

// Destroys value on the shared pool, so that freeing a large one (thousands of strings in lists) does
// not hold the main thread. It waits for the next job the main thread gives the pool (onWorker),
// which destroys it once its result is on its way: waking a pool thread costs the main thread tens
// of microseconds and, on a loaded virtual machine, now and then milliseconds, so values released
// between two jobs share the next one's wake. Without a job within leftoverWait they go in a job of
// their own, as they do at once in finishPendingWork. Main thread; only for values that any thread
// may destroy (implicitly shared or plain data, no QObject); parts the main thread still shares only
// lose a reference there.
template <typename T>
void releaseOnWorker(T value) {
    detail::leave(std::make_shared<const T>(std::move(value)));
}

// How long released values wait for a job to go with: longer than the pause between two keystrokes
// of someone typing, short enough that the memory comes back soon after.
inline constexpr std::chrono::milliseconds leftoverWait{500};

// Gives the values released and not taken yet a job of their own. Main thread.
void releaseLeftovers();

class SerialExecutor {
public:
    SerialExecutor() { pool_.setMaxThreadCount(1); }
    // Waits for the work already submitted.
    ~SerialExecutor() { pool_.waitForDone(); }

    template <typename F>
    QCoro::Task<std::invoke_result_t<F &>> run(F fn) {
        return onPool(&pool_, std::move(fn));
    }

    // Submits fn without waiting for it; its exception is logged.
    template <typename F>
    void post(F fn) {
        ++detail::workInFlight;
        pool_.start([fn = std::move(fn)]() mutable {
            try {
                fn();
            } catch (const std::exception &e) {
                qCWarning(platformLog) << "serial work failed:" << e.what();
            }
            --detail::workInFlight;
        });
    }

    void waitForDone() { pool_.waitForDone(); }

private:
    QThreadPool pool_;
};

} // namespace Platform
