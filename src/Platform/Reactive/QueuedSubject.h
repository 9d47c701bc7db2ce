#pragma once
// The delivery engine behind Published and EventStream. send() may run on any thread: under one lock
// it stores the value (when the subject keeps a current value) and posts one delivery per subscriber
// to the main thread, so every subscriber sees every write, in order, never coalesced. Liveness is
// checked at delivery time; a subscriber's entry, and with it its sink, goes as soon as its
// subscription ends, so a sink that captures an owner of the subject holds it no longer than that.
//
// No code of a caller runs under the lock: a value or a sink released here may end subscriptions to
// this very subject, and a modify() change may read it.
#include "Platform/Reactive/Publisher.h"

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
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
        failIfInsideModify("a write");
        auto shared = std::make_shared<const T>(std::move(value));
        std::lock_guard writing(writeMutex_);
        store(std::move(shared), keep);
    }

    // Modifies the current value as one write: change edits a copy, which then replaces the value.
    // Writers on other threads wait meanwhile, so none is lost in between. change runs outside the
    // subject's lock: it may read the value (it sees the one before the change) and subscribe; a
    // write to the same subject from inside change would be lost, so it stops the process.
    template <typename F>
    void modify(F &&change) {
        failIfInsideModify("a modify()");
        std::lock_guard writing(writeMutex_);
        T copy = *current();
        modifyingThread_ = std::this_thread::get_id();
        try {
            change(copy);
        } catch (...) {
            modifyingThread_ = std::thread::id();
            throw;
        }
        modifyingThread_ = std::thread::id();
        store(std::make_shared<const T>(std::move(copy)), true);
    }

    Subscription subscribe(Sink<T> sink) {
        assertMainThread("subscribe");
        auto token = std::make_shared<EntryToken<QueuedSubject>>(this->weak_from_this());
        std::lock_guard lock(mutex_);
        entries_.push_back({token.get(), token, std::make_shared<const Sink<T>>(std::move(sink))});
        if (current_)
            deliver(entries_.back(), current_);
        return Subscription(std::move(token));
    }

    Publisher<T> publisher() {
        return Publisher<T>(
            [self = this->shared_from_this()](Sink<T> sink) { return self->subscribe(std::move(sink)); });
    }

    // Drops the entry of a subscription that has ended (EntryToken).
    void remove(const void *key) {
        std::shared_ptr<const Sink<T>> sink; // released after the lock
        std::lock_guard lock(mutex_);
        const auto entry =
            std::find_if(entries_.begin(), entries_.end(), [key](const Entry &e) { return e.key == key; });
        if (entry == entries_.end())
            return;
        sink = std::move(entry->sink);
        entries_.erase(entry);
    }

private:
    struct Entry {
        const void *key;
        std::weak_ptr<void> token;
        std::shared_ptr<const Sink<T>> sink;
    };

    void failIfInsideModify(const char *what) const {
        if (modifyingThread_ == std::this_thread::get_id())
            qFatal("%s of a published value inside the change of its own modify()", what);
    }

    // Under the writers' lock.
    void store(std::shared_ptr<const T> value, bool keep) {
        std::shared_ptr<const T> previous; // released after the lock
        std::lock_guard lock(mutex_);
        if (keep)
            previous = std::exchange(current_, value);
        for (const auto &entry : entries_)
            deliver(entry, value);
    }

    static void deliver(const Entry &entry, std::shared_ptr<const T> value) {
        postToMain([token = entry.token, sink = entry.sink, value = std::move(value)] {
            if (!token.expired())
                (*sink)(*value);
        });
    }

    // Writers (send, modify) one at a time; the change of a modify runs under this lock only.
    std::mutex writeMutex_;
    // The value and the entries.
    mutable std::mutex mutex_;
    std::atomic<std::thread::id> modifyingThread_;
    std::shared_ptr<const T> current_;
    std::vector<Entry> entries_;
};

} // namespace Platform::detail
