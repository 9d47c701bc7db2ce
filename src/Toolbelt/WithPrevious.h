#pragma once
// Pairs each value of a publisher with the one before it (none for the first).
#include "Platform/Reactive/Publisher.h"

#include <optional>

namespace Toolbelt {

template <typename T>
struct WithPrevious {
    std::optional<T> previous;
    T current;
    bool operator==(const WithPrevious &) const = default;
};

template <typename T>
Platform::Publisher<WithPrevious<T>> withPrevious(Platform::Publisher<T> upstream) {
    return Platform::Publisher<WithPrevious<T>>([upstream](Platform::Sink<WithPrevious<T>> sink) {
        auto last = std::make_shared<std::optional<T>>();
        return upstream.subscribeSink([last, sink = std::move(sink)](const T &value) {
            WithPrevious<T> pair{*last, value};
            *last = value;
            sink(pair);
        });
    });
}

} // namespace Toolbelt
