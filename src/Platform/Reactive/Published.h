#pragma once
// An observable value whose subscribers are served on the main thread: the platform's main-queue
// publisher. get() is immediate; set() may be called from any thread and reaches every subscriber
// as a queued call, in write order; a new subscriber first gets the value current when it
// subscribed, on a later turn. Copies share one value and one set of subscribers.
#include "Platform/Reactive/QueuedSubject.h"

namespace Platform {

template <typename T>
class Published {
public:
    explicit Published(T initial = T{})
        : subject_(std::make_shared<detail::QueuedSubject<T>>(std::optional<T>(std::move(initial)))) {}

    T get() const { return *subject_->current(); }
    std::shared_ptr<const T> share() const { return subject_->current(); }

    void set(T value) { subject_->send(std::move(value), true); }

    // Reads the value, lets change() edit a copy and writes the result back: one write in all.
    // change() may read this value (it sees the one before the change); a write to it from inside
    // change() stops the process.
    template <typename F>
    void modify(F &&change) {
        subject_->modify(std::forward<F>(change));
    }

    Publisher<T> publisher() const { return subject_->publisher(); }

    template <typename Owner>
    Subscription subscribe(Owner &&owner, std::function<void(const T &)> fn) const {
        return publisher().subscribe(std::forward<Owner>(owner), std::move(fn));
    }

private:
    std::shared_ptr<detail::QueuedSubject<T>> subject_;
};

} // namespace Platform
