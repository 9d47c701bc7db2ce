#pragma once
// Ownership of running tasks. A TaskHandle owns one task and its stop source: cancel() and the
// destructor request stop (the task ends on a later turn, never inside them); neither destroys the
// coroutine frame. A TaskSlot holds the current task of one role (stream, title, refresh): starting a
// new one cancels the previous one, and each task learns its generation so that only the current
// task runs its end steps. Main thread.
#include "Platform/Async/Spawn.h"
#include "Platform/Async/Wakeup.h"

#include <cstdint>
#include <memory>
#include <stop_token>
#include <vector>

namespace Platform {

class TaskHandle {
public:
    TaskHandle() = default;
    TaskHandle(TaskHandle &&other) noexcept = default;
    TaskHandle &operator=(TaskHandle &&other) noexcept {
        if (this != &other) {
            cancel();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    TaskHandle(const TaskHandle &) = delete;
    TaskHandle &operator=(const TaskHandle &) = delete;
    ~TaskHandle() { cancel(); }

    // Calls fn(stopToken), which returns a QCoro::Task, and owns the running task.
    template <typename F>
    static TaskHandle start(F &&fn) {
        TaskHandle handle;
        handle.state_ = std::make_shared<State>();
        auto token = handle.state_->stop.get_token();
        spawn(track(fn(std::move(token)), handle.state_));
        return handle;
    }

    void cancel() {
        if (state_)
            state_->stop.request_stop();
    }
    bool isRunning() const { return state_ && !state_->finished; }
    bool isCancelled() const { return state_ && state_->stop.stop_requested(); }

    // Suspends until the task has ended, however it ended; at once when there is none or it has
    // already ended. The wait outlives the handle (a waiter may drop or replace it meanwhile) and
    // resumes on a later turn than the end. stop ends only this wait, with CancelledError.
    QCoro::Task<void> finished(std::stop_token stop = {}) const { return waitFor(state_, std::move(stop)); }

private:
    struct State {
        std::stop_source stop;
        bool finished = false;
        std::vector<std::shared_ptr<Wakeup>> waiters;
    };

    template <typename T>
    static QCoro::Task<void> track(QCoro::Task<T> task, std::shared_ptr<State> state) {
        struct MarkFinished {
            State &state;
            ~MarkFinished() {
                state.finished = true;
                for (const auto &waiter : std::exchange(state.waiters, {}))
                    waiter->wake();
            }
        } mark{*state};
        co_await task;
    }

    static QCoro::Task<void> waitFor(std::shared_ptr<State> state, std::stop_token stop) {
        if (!state || state->finished)
            co_return;
        auto ended = Wakeup::make();
        state->waiters.push_back(ended);
        co_await ended->wait(std::move(stop));
    }

    std::shared_ptr<State> state_;
};

class TaskSlot {
public:
    using Generation = std::uint64_t;

    // Cancels the current task, then calls fn(stopToken, generation) and holds the task it returns.
    template <typename F>
    Generation start(F &&fn) {
        current_.cancel();
        const Generation generation = ++generation_;
        current_ = TaskHandle::start(
            [&fn, generation](std::stop_token stop) { return fn(std::move(stop), generation); });
        return generation;
    }

    // Whether generation names the task held now (not replaced, cancelled or finished; a stopped
    // task stays current). True from the task's first step on, also before start() has returned.
    bool isCurrent(Generation generation) const { return generation == generation_; }

    // Called by a task as its last step: empties the slot if that task is still the current one.
    void finish(Generation generation) {
        if (generation != generation_)
            return;
        ++generation_;
        current_ = TaskHandle();
    }

    // Requests stop of the current task and leaves it current: it still runs its end steps and
    // finishes the slot (a stopped reply keeps what it has received).
    void stop() { current_.cancel(); }

    // Requests stop of the current task and gives the slot up: that task is no longer current, so
    // it skips its end steps.
    void cancel() {
        current_.cancel();
        current_ = TaskHandle();
        ++generation_;
    }

    // For work that its caller awaits itself instead of the slot holding it: cancels the task held
    // and gives a new generation, which the work checks with isCurrent() after each wait, as a held
    // task does; a later start() or claim() overtakes it.
    Generation claim() {
        cancel();
        return generation_;
    }

    bool isActive() const { return current_.isRunning(); }

    // Suspends until the task held now has ended (at once when none runs), even when it is replaced
    // or cancelled meanwhile. stop ends only this wait, with CancelledError.
    QCoro::Task<void> finished(std::stop_token stop = {}) const { return current_.finished(std::move(stop)); }

private:
    TaskHandle current_;
    Generation generation_ = 0;
};

} // namespace Platform
