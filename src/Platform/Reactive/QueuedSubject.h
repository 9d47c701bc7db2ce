#pragma once
// The delivery engine behind Published and EventStream. send() may run on any thread: under one lock
// it stores the value (when the subject keeps a current value) and posts one delivery per subscriber
// to the main thread, so every subscriber sees every write, in order, never coalesced. Liveness is
// checked at delivery time.
#include "Platform/Reactive/Publisher.h"

#include <mutex>
#include <vector>

namespace Platform::detail {

template <typename T>
class QueuedSubject : public std::enable_shared_from_this<QueuedSubject<T>> {
public:
    explicit QueuedSubject(std::optional<T> current) {
        if (current)
            current_ = std::make_shared<const T>(std::move(*current));
    }

    std::shared_ptr<const T> current() const {
        std::lock_guard lock(mutex_);
        return current_;
    }

    void send(T value, bool keep) {
        auto shared = std::make_shared<const T>(std::move(value));
        std::lock_guard lock(mutex_);
        if (keep)
            current_ = shared;
        std::erase_if(entries_, [](const Entry &e) { return e.token.expired(); });
        for (const auto &entry : entries_)
            deliver(entry, shared);
    }

    // Modifies the current value in place as one write, atomically with respect to other writers.
    template <typename F>
    void modify(F &&change) {
        std::lock_guard lock(mutex_);
        T copy = *current_;
        change(copy);
        current_ = std::make_shared<const T>(std::move(copy));
        std::erase_if(entries_, [](const Entry &e) { return e.token.expired(); });
        for (const auto &entry : entries_)
            deliver(entry, current_);
    }

    Subscription subscribe(Sink<T> sink) {
        assertMainThread("subscribe");
        auto token = std::make_shared<char>();
        std::lock_guard lock(mutex_);
        entries_.push_back({token, std::make_shared<const Sink<T>>(std::move(sink))});
        if (current_)
            deliver(entries_.back(), current_);
        return Subscription(std::move(token));
    }

    Publisher<T> publisher() {
        return Publisher<T>([self = this->shared_from_this()](Sink<T> sink) { return self->subscribe(std::move(sink)); });
    }

private:
    struct Entry {
        std::weak_ptr<void> token;
        std::shared_ptr<const Sink<T>> sink;
    };

    static void deliver(const Entry &entry, std::shared_ptr<const T> value) {
        postToMain([token = entry.token, sink = entry.sink, value = std::move(value)] {
            if (!token.expired())
                (*sink)(*value);
        });
    }

    mutable std::mutex mutex_;
    std::shared_ptr<const T> current_;
    std::vector<Entry> entries_;
};

} // namespace Platform::detail
