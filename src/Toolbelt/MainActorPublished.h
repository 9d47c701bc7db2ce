#pragma once
// The wrapper through which observable services publish their state: a value whose subscribers
// are served on the main thread, current value first, then every write in order.
#include "Platform/Reactive/Published.h"

namespace Toolbelt {

template <typename T>
using MainActorPublished = Platform::Published<T>;

} // namespace Toolbelt
