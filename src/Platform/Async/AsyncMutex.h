#pragma once
// Serialises coroutines: one holder at a time, the others wait in FIFO order. This is how an
// "actor" keeps one operation at a time across its suspension points. Main thread.
#include "Platform/Async/Wakeup.h"

#include <algorithm>
#include <deque>
#include <qcoro/qcorotask.h>

namespace Platform {

class AsyncMutex {
    struct State {
        bool locked = false;
        std::deque<std::shared_ptr<Wakeup>> waiters;
    };

public:
    class Guard {
    public:
        Guard(Guard &&other) noexcept
            : state_(std::move(other.state_)) {}
        Guard &operator=(Guard &&) = delete;
        ~Guard() {
            if (state_)
                unlock(*state_);
        }

    private:
        friend class AsyncMutex;
        explicit Guard(std::shared_ptr<State> state)
            : state_(std::move(state)) {}
        std::shared_ptr<State> state_;
    };

    // Waits for the lock; a stop request ends the wait with CancelledError without taking it.
    QCoro::Task<Guard> lock(std::stop_token stop = {}) { return lockOn(state_, std::move(stop)); }
    bool isLocked() const { return state_->locked; }

private:
    static void unlock(State &state) {
        // Hand the lock straight to the next live waiter, so nobody can jump the queue.
        while (!state.waiters.empty()) {
            auto next = std::move(state.waiters.front());
            state.waiters.pop_front();
            if (next->isWaiting()) {
                next->wake();
                return;
            }
        }
        state.locked = false;
    }

    static QCoro::Task<Guard> lockOn(std::shared_ptr<State> state, std::stop_token stop) {
        assertMainThread("AsyncMutex::lock");
        if (!state->locked) {
            state->locked = true;
            co_return Guard(state);
        }
        auto wakeup = Wakeup::make();
        state->waiters.push_back(wakeup);
        try {
            co_await wakeup->wait(std::move(stop));
        } catch (const CancelledError &) {
            // Still queued: leave the queue. Already handed the lock: pass it on.
            auto it = std::find(state->waiters.begin(), state->waiters.end(), wakeup);
            if (it != state->waiters.end())
                state->waiters.erase(it);
            else
                unlock(*state);
            throw;
        }
        co_return Guard(state);
    }

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace Platform
