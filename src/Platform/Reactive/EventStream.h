#pragma once
// Events without a current value: delivered like Published (queued, in order, on the main thread),
// but a subscriber gets only the events sent after it subscribed.
#include "Platform/Reactive/QueuedSubject.h"

namespace Platform {

template <typename T>
class EventStream {
public:
    EventStream()
        : subject_(std::make_shared<detail::QueuedSubject<T>>(std::nullopt)) {}

    // Any thread.
    void send(T event) const { subject_->send(std::move(event), false); }

    Publisher<T> publisher() const { return subject_->publisher(); }

    template <typename Owner>
    Subscription subscribe(Owner &&owner, std::function<void(const T &)> fn) const {
        return publisher().subscribe(std::forward<Owner>(owner), std::move(fn));
    }

private:
    std::shared_ptr<detail::QueuedSubject<T>> subject_;
};

} // namespace Platform
