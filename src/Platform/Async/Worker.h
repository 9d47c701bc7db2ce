#pragma once
// CPU work and file I/O off the main thread. `co_await onWorker(fn)` runs fn on the shared pool and
// resumes the coroutine on the main thread with fn's value, or rethrows fn's exception as it was
// thrown. fn takes copies (never `this` or a shared mutable value) and returns a value. The work is
// not cancellable once started: cancel by checking a token inside fn.
// SerialExecutor runs its work on one thread in submission order, so a later write never lands
// before an earlier one.
#include "Platform/Async/MainThread.h"

#include <QThreadPool>
#include <qcoro/qcorotask.h>

#include <atomic>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace Platform {

namespace detail {

// Work given to a worker and not yet over: a job still running or queued, or one whose coroutine
// has yet to resume on the main thread.
inline std::atomic<int> workInFlight{0};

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

    // The work counts in workInFlight from its start until the coroutine has resumed.
    PoolAwaiter(QThreadPool *pool, F fn)
        : pool_(pool)
        , fn_(std::move(fn)) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        // The outcome is shared with the pool thread, which may still be unwinding when the
        // coroutine has resumed; the function object moves to the pool thread with it.
        auto outcome = outcome_;
        ++workInFlight;
        pool_->start([outcome, handle, fn = std::move(fn_)]() mutable {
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

// Runs fn on the shared worker pool; the awaiting coroutine resumes on the main thread.
template <typename F>
QCoro::Task<std::invoke_result_t<F &>> onWorker(F fn) {
    co_return co_await detail::PoolAwaiter<F>(QThreadPool::globalInstance(), std::move(fn));
}

// Destroys value on the shared pool, so that freeing a large one (thousands of strings in lists) does
// not hold the main thread. Only for values that any thread may destroy (implicitly shared or plain
// data, no QObject); parts the main thread still shares only lose a reference there.
template <typename T>
void releaseOnWorker(T value) {
    ++detail::workInFlight;
    QThreadPool::globalInstance()->start([value = std::move(value)]() mutable {
        { const T released = std::move(value); }
        --detail::workInFlight;
    });
}

class SerialExecutor {
public:
    SerialExecutor() { pool_.setMaxThreadCount(1); }
    // Waits for the work already submitted.
    ~SerialExecutor() { pool_.waitForDone(); }

    template <typename F>
    QCoro::Task<std::invoke_result_t<F &>> run(F fn) {
        return runOn(&pool_, std::move(fn));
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
    template <typename F>
    static QCoro::Task<std::invoke_result_t<F &>> runOn(QThreadPool *pool, F fn) {
        co_return co_await detail::PoolAwaiter<F>(pool, std::move(fn));
    }

    QThreadPool pool_;
};

} // namespace Platform
