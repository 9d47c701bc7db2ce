#pragma once
// One request of a public status document under a time-out on the observer's clock: its answer, or
// nothing when it failed, ran out of time or was stopped. The outage and sunset observers treat all
// three alike, as a check without an answer.
#include "Platform/Async/Clock.h"
#include "Platform/Async/TaskHandle.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace Vantrel::detail {

// Requests stop on target once timeout has passed on clock, unless stop comes first.
inline QCoro::Task<void> expireAfter(std::shared_ptr<Platform::Clock> clock,
                                     std::chrono::milliseconds timeout,
                                     std::shared_ptr<std::stop_source> target, std::stop_token stop) {
    co_await clock->sleep(timeout, std::move(stop));
    target->request_stop();
}

template <typename Response>
QCoro::Task<std::optional<Response>>
answerWithin(std::function<QCoro::Task<Response>(std::stop_token)> request,
             std::shared_ptr<Platform::Clock> clock, std::chrono::milliseconds timeout,
             std::stop_token stop) {
    // The request ends at the time-out or at the caller's stop, whichever comes first; each stop
    // callback only requests stop, and the request's own cancellation posts its end.
    auto ended = std::make_shared<std::stop_source>();
    std::stop_callback forwardStop(stop, [ended] { ended->request_stop(); });
    Platform::TaskHandle deadline = Platform::TaskHandle::start(
        [clock, timeout, ended](std::stop_token deadlineStop) -> QCoro::Task<void> {
            return expireAfter(clock, timeout, ended, std::move(deadlineStop));
        });
    try {
        co_return co_await request(ended->get_token());
    } catch (...) {
        co_return std::nullopt;
    }
}

} // namespace Vantrel::detail
