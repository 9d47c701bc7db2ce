#pragma once
// One operation, many waiters. A QCoro task may be awaited only once, so shared results (a token
// refresh, a cache load) go through SharedTask: the operation is spawned once and keeps its state
// alive; every waiter gets a copy of the value or the same exception, each resumed by its own queued
// call (so a waiter may destroy the owner). A waiter's stop token ends only its own wait; cancel()
// ends the operation, and every waiter then gets CancelledError. Main thread.
#include "Platform/Async/Spawn.h"
#include "Platform/Async/Wakeup.h"

#include <optional>
#include <vector>

namespace Platform {

template <typename T>
class SharedTask {
public:
    SharedTask() = default;

    // Calls fn(stopToken), which returns QCoro::Task<T>, and shares its outcome.
    template <typename F>
    static SharedTask start(F &&fn) {
        SharedTask shared;
        shared.state_ = std::make_shared<State>();
        spawn(run(fn(shared.state_->stop.get_token()), shared.state_));
        return shared;
    }

    bool isValid() const { return bool(state_); }
    // The same operation.
    bool operator==(const SharedTask &) const = default;
    bool isFinished() const { return state_ && state_->finished; }

    // The operation's value (or its exception); a waiter that comes after the end gets it at once.
    QCoro::Task<T> wait(std::stop_token stop = {}) const { return waitOn(state_, std::move(stop)); }

    void cancel() {
        if (!state_ || state_->finished)
            return;
        state_->stop.request_stop();
        complete(state_, std::nullopt, std::make_exception_ptr(CancelledError()));
    }

private:
    struct State {
        std::stop_source stop;
        bool finished = false;
        std::optional<T> value;
        std::exception_ptr error;
        std::vector<std::shared_ptr<Wakeup>> waiters;
    };

    static void complete(const std::shared_ptr<State> &state, std::optional<T> value,
                         std::exception_ptr error) {
        if (state->finished)
            return;
        state->finished = true;
        state->value = std::move(value);
        state->error = error;
        for (auto &waiter : std::exchange(state->waiters, {}))
            waiter->wake();
    }

    static QCoro::Task<void> run(QCoro::Task<T> task, std::shared_ptr<State> state) {
        try {
            T value = co_await task;
            complete(state, std::move(value), nullptr);
        } catch (...) {
            complete(state, std::nullopt, std::current_exception());
        }
    }

    static QCoro::Task<T> waitOn(std::shared_ptr<State> state, std::stop_token stop) {
        assertMainThread("SharedTask::wait");
        if (!state)
            throw Error("SharedTask::wait on an empty SharedTask");
        auto wakeup = Wakeup::make();
        if (state->finished)
            wakeup->wake();
        else
            state->waiters.push_back(wakeup);
        co_await wakeup->wait(std::move(stop));
        if (state->error)
            std::rethrow_exception(state->error);
        // QCoro moves from an lvalue handed to co_return: return a copy, so the shared value stays
        // whole for the other waiters.
        T value = *state->value;
        co_return value;
    }

    std::shared_ptr<State> state_;
};

} // namespace Platform
