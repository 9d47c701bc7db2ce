#pragma once
// Values of a publisher at most once per interval: the first at once, then the latest of each
// interval at its end. The interval is a sleep on the injected clock, cancelled with the
// subscription. Main thread.
#include "Platform/Async/Clock.h"
#include "Platform/Async/Spawn.h"
#include "Platform/Reactive/Publisher.h"

#include <memory>
#include <optional>

#include <stop_token>

namespace Platform {

namespace detail {
template <typename T>
struct ThrottleState {
    std::optional<T> pending;
    bool intervalRunning = false;
    std::stop_source stop;
    ~ThrottleState() { stop.request_stop(); }
};

template <typename T>
QCoro::Task<void> closeInterval(std::weak_ptr<ThrottleState<T>> weak, Platform::Sink<T> sink,
                                std::shared_ptr<Platform::Clock> clock, std::chrono::milliseconds interval,
                                std::stop_token stop) {
    while (true) {
        co_await clock->sleep(interval, stop);
        const auto state = weak.lock();
        if (!state)
            co_return;
        if (!state->pending) {
            state->intervalRunning = false;
            co_return;
        }
        sink(*std::exchange(state->pending, std::nullopt));
    }
}
} // namespace detail

template <typename T>
Platform::Publisher<T> throttleLatest(Platform::Publisher<T> source, std::shared_ptr<Platform::Clock> clock,
                                      std::chrono::milliseconds interval) {
    return Platform::Publisher<T>([source, clock, interval](Platform::Sink<T> sink) {
        auto state = std::make_shared<detail::ThrottleState<T>>();
        auto upstream = source.subscribeSink([weak = std::weak_ptr(state), sink, clock,
                                              interval](const T &value) {
            const auto state = weak.lock();
            if (!state)
                return;
            if (state->intervalRunning) {
                state->pending = value;
                return;
            }
            state->intervalRunning = true;
            sink(value);
            Platform::spawn(detail::closeInterval<T>(weak, sink, clock, interval, state->stop.get_token()));
        });
        return Platform::Subscription::combine(std::move(upstream), Platform::Subscription(state));
    });
}

} // namespace Platform
