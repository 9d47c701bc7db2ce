#pragma once
// One suspension point that something else ends. The waiting coroutine does
// `co_await wakeup->wait(stopToken)`; the owner calls wake() when its result is ready, and a stop
// request ends the wait with CancelledError. Either way the coroutine resumes in a queued main-thread
// call, never inside wake(), a destructor or request_stop(), so the caller of those may go on using
// (or destroying) its own objects safely. Single use. Main thread; stop requests may come from any
// thread.
#include "Platform/Async/Error.h"
#include "Platform/Async/MainThread.h"

#include <coroutine>
#include <memory>
#include <optional>
#include <stop_token>

namespace Platform {

class Wakeup : public std::enable_shared_from_this<Wakeup> {
    struct PrivateTag {};

public:
    explicit Wakeup(PrivateTag) {}
    static std::shared_ptr<Wakeup> make() { return std::make_shared<Wakeup>(PrivateTag{}); }

    // Ends the wait normally; before the wait has begun it makes the wait return at once.
    void wake() {
        if (state_ == State::Idle) {
            state_ = State::Woken;
        } else if (state_ == State::Waiting) {
            post(false);
        }
    }

    bool isWaiting() const { return state_ == State::Waiting; }

    class Awaiter {
    public:
        Awaiter(std::shared_ptr<Wakeup> wakeup, std::stop_token stop)
            : wakeup_(std::move(wakeup))
            , stop_(std::move(stop)) {}
        // Moved only before suspension, while no stop callback is registered.
        Awaiter(Awaiter &&other) noexcept
            : wakeup_(std::move(other.wakeup_))
            , stop_(std::move(other.stop_)) {}

        bool await_ready() const noexcept {
            return stop_.stop_requested() || wakeup_->state_ == State::Woken;
        }
        void await_suspend(std::coroutine_handle<> handle) {
            wakeup_->handle_ = handle;
            wakeup_->state_ = State::Waiting;
            callback_.emplace(stop_, Cancel{wakeup_});
        }
        void await_resume() {
            callback_.reset();
            if (wakeup_->state_ == State::Cancelled || stop_.stop_requested()) {
                wakeup_->state_ = State::Cancelled;
                throw CancelledError();
            }
            wakeup_->state_ = State::Done;
        }

    private:
        struct Cancel {
            std::weak_ptr<Wakeup> wakeup;
            void operator()() noexcept {
                if (auto strong = wakeup.lock())
                    strong->post(true);
            }
        };
        std::shared_ptr<Wakeup> wakeup_;
        std::stop_token stop_;
        std::optional<std::stop_callback<Cancel>> callback_;
    };

    Awaiter wait(std::stop_token stop = {}) { return Awaiter(shared_from_this(), std::move(stop)); }

private:
    enum class State { Idle, Woken, Waiting, Cancelled, Done };

    // May run on any thread (stop callbacks): only posts. The first posted resume wins.
    void post(bool cancel) {
        postToMain([weak = weak_from_this(), cancel] {
            auto self = weak.lock();
            if (!self || self->state_ != State::Waiting || !self->handle_)
                return;
            if (cancel)
                self->state_ = State::Cancelled;
            auto handle = std::exchange(self->handle_, {});
            handle.resume();
        });
    }

    State state_ = State::Idle;
    std::coroutine_handle<> handle_;
};

} // namespace Platform
