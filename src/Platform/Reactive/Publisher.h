#pragma once
// A type-erased source of values delivered on the main thread, and the few operators the services
// need. Sources (Published, EventStream, SyncPublished) decide when a value is delivered; operators
// transform it synchronously inside that delivery, with state kept per subscription.
#include "Platform/Async/MainThread.h"
#include "Platform/Reactive/Subscription.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace Platform {

template <typename T>
using Sink = std::function<void(const T &)>;

template <typename T>
class Publisher {
public:
    using ValueType = T;
    using SubscribeFunction = std::function<Subscription(Sink<T>)>;

    explicit Publisher(SubscribeFunction subscribe)
        : subscribe_(std::move(subscribe)) {}

    // fn runs on the main thread while the returned subscription is held and context lives.
    Subscription subscribe(QObject *context, std::function<void(const T &)> fn) const {
        assertMainThread("Publisher::subscribe");
        return subscribe_([context = QPointer<QObject>(context), fn = std::move(fn)](const T &value) {
            if (context)
                fn(value);
        });
    }

    // fn runs on the main thread while the returned subscription is held and owner lives.
    Subscription subscribe(std::weak_ptr<void> owner, std::function<void(const T &)> fn) const {
        assertMainThread("Publisher::subscribe");
        return subscribe_([owner = std::move(owner), fn = std::move(fn)](const T &value) {
            if (!owner.expired())
                fn(value);
        });
    }

    // For operators: the sink has no liveness check of its own.
    Subscription subscribeSink(Sink<T> sink) const { return subscribe_(std::move(sink)); }

    template <typename F>
    auto map(F transform) const {
        using U = std::decay_t<std::invoke_result_t<F &, const T &>>;
        return Publisher<U>([source = *this, transform](Sink<U> sink) {
            return source.subscribeSink(
                [transform, sink = std::move(sink)](const T &value) { sink(transform(value)); });
        });
    }

    template <typename F>
    Publisher<T> filter(F predicate) const {
        return Publisher<T>([source = *this, predicate](Sink<T> sink) {
            return source.subscribeSink([predicate, sink = std::move(sink)](const T &value) {
                if (predicate(value))
                    sink(value);
            });
        });
    }

    // Drops a value equal to the one delivered just before it.
    Publisher<T> removeDuplicates() const {
        return Publisher<T>([source = *this](Sink<T> sink) {
            auto last = std::make_shared<std::optional<T>>();
            return source.subscribeSink([last, sink = std::move(sink)](const T &value) {
                if (*last && **last == value)
                    return;
                *last = value;
                sink(value);
            });
        });
    }

private:
    SubscribeFunction subscribe_;
};

// Pairs the latest values of both sources; the first pair comes once each has delivered a value.
template <typename A, typename B>
Publisher<std::pair<A, B>> combineLatest(Publisher<A> first, Publisher<B> second) {
    return Publisher<std::pair<A, B>>([first, second](Sink<std::pair<A, B>> sink) {
        struct Latest {
            std::optional<A> a;
            std::optional<B> b;
        };
        auto latest = std::make_shared<Latest>();
        auto a = first.subscribeSink([latest, sink](const A &value) {
            latest->a = value;
            if (latest->b)
                sink({*latest->a, *latest->b});
        });
        auto b = second.subscribeSink([latest, sink](const B &value) {
            latest->b = value;
            if (latest->a)
                sink({*latest->a, *latest->b});
        });
        return Subscription::combine(std::move(a), std::move(b));
    });
}

} // namespace Platform
