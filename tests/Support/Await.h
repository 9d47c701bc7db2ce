#pragma once
// Drives a coroutine to its end from a test function and hands back its value or rethrows its
// exception. QCoro::waitFor cannot serve here: when the awaited task throws, its nested loop never
// quits and the test hangs until the CTest time-out.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace TestSupport {

// The bound of a wait for something that is sure to come (a reply, a frame, a posted delivery, a
// second process): only a hang reaches it, however loaded the machine, and a wait that succeeds
// ends as soon as its event has come.
constexpr int eventWaitMs = 60'000;

namespace detail {
template <typename T>
struct AwaitState {
    bool done = false;
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, char, T>> value;
    QPointer<QEventLoop> loop;
};

template <typename T>
QCoro::Task<void> runToEnd(QCoro::Task<T> task, std::shared_ptr<AwaitState<T>> state) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
        } else {
            state->value.emplace(co_await task);
        }
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    if (state->loop)
        state->loop->quit();
}
} // namespace detail

class AwaitTimeout : public std::runtime_error {
public:
    AwaitTimeout()
        : std::runtime_error("the awaited task did not end in time") {}
};

template <typename T>
T awaitTask(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::milliseconds(eventWaitMs)) {
    auto state = std::make_shared<detail::AwaitState<T>>();
    QEventLoop loop;
    state->loop = &loop;
    detail::runToEnd(std::move(task), state);
    if (!state->done) {
        QTimer::singleShot(timeout, &loop, [&loop] { loop.exit(1); });
        loop.exec();
    }
    if (!state->done)
        throw AwaitTimeout();
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*state->value);
}

// Runs the event loop until condition holds or timeoutMs have passed; returns whether it holds.
// For conditions that a posted delivery or a worker's result makes true.
inline bool runUntil(const std::function<bool()> &condition, int timeoutMs = eventWaitMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

} // namespace TestSupport
