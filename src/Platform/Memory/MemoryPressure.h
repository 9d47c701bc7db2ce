#pragma once
// Memory warnings. The phone's system warns an app whose memory runs short, and the app drops what it
// can make again. The desktop sends no such warning: only warn() raises one (tests, or whatever later
// learns of pressure). Subscribers hear it on the main thread, after warn() returns. The app holds
// one, under memoryPressureKey.
#include "Platform/Container/Container.h"
#include "Platform/Reactive/EventStream.h"

#include <variant>

namespace Platform {

class MemoryPressure {
public:
    // Any thread.
    void warn() const { warnings_.send({}); }
    Publisher<std::monostate> warnings() const { return warnings_.publisher(); }

private:
    EventStream<std::monostate> warnings_;
};

inline constexpr Key<MemoryPressure> memoryPressureKey{"memoryPressure"};

} // namespace Platform
