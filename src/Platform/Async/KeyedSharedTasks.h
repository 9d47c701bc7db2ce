#pragma once
// The running operation of each key, shared by its callers (the refresh of one conversation): a
// caller that comes while the operation of its key runs waits for that one; after it has ended or
// was cancelled, the next caller starts a new one. An entry leaves the table when its operation ends
// or is cancelled, and only its own: an operation whose body still runs after its cancel never
// removes the entry of the one that replaced it. Main thread.
#include "Platform/Async/SharedTask.h"

#include <QHash>

#include <memory>

namespace Platform {

template <typename Key, typename T>
class KeyedSharedTasks {
public:
    KeyedSharedTasks() = default;
    KeyedSharedTasks(const KeyedSharedTasks &) = delete;
    KeyedSharedTasks &operator=(const KeyedSharedTasks &) = delete;

    // The running operation of key, or a new one: fn(stopToken) returns QCoro::Task<T>.
    template <typename F>
    SharedTask<T> join(const Key &key, F &&fn) {
        assertMainThread("KeyedSharedTasks::join");
        const auto running = entries_->constFind(key);
        if (running != entries_->cend() && !running->isFinished())
            return *running;
        const SharedTask<T> task = SharedTask<T>::start(std::forward<F>(fn));
        entries_->insert(key, task);
        spawn(forgetAtEnd(entries_, key, task));
        return task;
    }

    // Ends the operation of key, if one runs: its waiters get CancelledError, and the next caller
    // starts a new one.
    void cancel(const Key &key) {
        SharedTask<T> task = entries_->take(key);
        if (task.isValid())
            task.cancel();
    }

    void cancelAll() {
        for (SharedTask<T> &task : std::exchange(*entries_, {}))
            task.cancel();
    }

private:
    using Entries = QHash<Key, SharedTask<T>>;

    static QCoro::Task<void> forgetAtEnd(std::weak_ptr<Entries> weakEntries, Key key, SharedTask<T> task) {
        try {
            co_await task.wait();
        } catch (...) {
            // The outcome is its callers'; here only the end counts.
        }
        const auto entries = weakEntries.lock();
        if (entries && entries->value(key) == task)
            entries->remove(key);
    }

    std::shared_ptr<Entries> entries_ = std::make_shared<Entries>();
};

} // namespace Platform
