#pragma once
// Binds a published value to a member of an object without keeping the object alive: each value is
// written into the member while the object exists and dropped once it is gone. The caller keeps the
// returned subscription. Main thread, as every delivery.
#include "Platform/Reactive/Publisher.h"

#include <memory>

namespace Tarvik {

template <typename T, typename Root>
Platform::Subscription weakAssign(const Platform::Publisher<T> &publisher, T Root::*member,
                                  const std::shared_ptr<Root> &root) {
    return publisher.subscribeSink([object = std::weak_ptr<Root>(root), member](const T &value) {
        if (const auto strong = object.lock())
            (*strong).*member = value;
    });
}

} // namespace Tarvik
