#pragma once
// Detached tasks. QCoro drops an exception of a task nobody awaits without a trace; spawn awaits the
// task in a wrapper that logs whatever escapes (a cancellation is no failure and is not logged).
#include "Platform/Async/Error.h"
#include "Platform/Async/MainThread.h"

#include <qcoro/qcorotask.h>

#include <functional>

namespace Platform {

namespace detail {
void logEscapedException(std::exception_ptr error);

template <typename T>
QCoro::Task<void> runDetached(QCoro::Task<T> task) {
    try {
        co_await task;
    } catch (...) {
        logEscapedException(std::current_exception());
    }
}
} // namespace detail

// Runs task to its end without an owner. The task has already started (QCoro tasks start eagerly).
template <typename T>
void spawn(QCoro::Task<T> task) {
    // The wrapper's frame frees itself when the task ends.
    detail::runDetached(std::move(task));
}

// The platform's "start a task later": on a later turn of the main loop, calls fn and spawns the
// task it returns.
template <typename F>
void spawnLater(F fn) {
    postToMain([fn = std::move(fn)]() mutable { spawn(fn()); });
}

} // namespace Platform
