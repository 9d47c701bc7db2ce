#pragma once
// An observable value for main-thread code that needs its subscribers updated before set()
// returns: subscribe() delivers the current value at once, set() delivers to every subscriber
// (a snapshot of the list, so a subscriber may subscribe or cancel during delivery). A subscriber's
// entry, and with it its sink, goes as soon as its subscription ends. Main thread.
#include "Platform/Reactive/Publisher.h"

#include <QDebug>

#include <algorithm>
#include <vector>

namespace Platform {

template <typename T>
class SyncPublished {
    struct Entry {
        const void *key;
        std::weak_ptr<void> token;
        std::shared_ptr<const Sink<T>> sink;
    };
    struct State {
        T value;
        std::vector<Entry> entries;

        // Drops the entry of a subscription that has ended (EntryToken).
        void remove(const void *key) {
            const auto entry =
                std::find_if(entries.begin(), entries.end(), [key](const Entry &e) { return e.key == key; });
            if (entry == entries.end())
                return;
            // Released once the list is whole again: the sink may own other subscriptions to this value.
            const std::shared_ptr<const Sink<T>> sink = std::move(entry->sink);
            entries.erase(entry);
        }
    };

public:
    // Not explicit without a value, so that "= {}" makes one holding T{}.
    SyncPublished()
        : SyncPublished(T{}) {}
    explicit SyncPublished(T initial)
        : state_(std::make_shared<State>(State{std::move(initial), {}})) {}

    const T &get() const { return state_->value; }

    void set(T value) {
        assertMainThread("SyncPublished::set");
        state_->value = std::move(value);
        const auto snapshot = state_->entries;
        const T current = state_->value;
        for (const auto &entry : snapshot)
            deliver(entry, current);
    }

    Publisher<T> publisher() const {
        return Publisher<T>([state = state_](Sink<T> sink) {
            assertMainThread("SyncPublished::subscribe");
            auto token = std::make_shared<detail::EntryToken<State>>(state);
            state->entries.push_back({token.get(), token, std::make_shared<const Sink<T>>(std::move(sink))});
            deliver(state->entries.back(), T(state->value));
            return Subscription(std::move(token));
        });
    }

    template <typename Owner>
    Subscription subscribe(Owner &&owner, std::function<void(const T &)> fn) const {
        return publisher().subscribe(std::forward<Owner>(owner), std::move(fn));
    }

private:
    static void deliver(Entry entry, const T &value) {
        if (entry.token.expired())
            return;
        try {
            (*entry.sink)(value);
        } catch (const std::exception &e) {
            qCCritical(platformLog) << "uncaught exception in a subscriber:" << e.what();
        }
    }

    std::shared_ptr<State> state_;
};

} // namespace Platform
