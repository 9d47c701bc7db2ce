#pragma once
// Notices that something took the audio input away from the app (the input in use disappeared, the
// capture failed) or gave it back. A notice may come without a type, which listeners skip. Any
// thread may post; listeners are served on the main thread.
#include "Platform/Reactive/EventStream.h"

#include <cstdint>
#include <optional>

namespace Platform::Audio {

struct AudioInterruption {
    static constexpr std::uint64_t ended = 0;
    static constexpr std::uint64_t began = 1;

    std::optional<std::uint64_t> type;
};

class AudioInterruptions {
public:
    void post(AudioInterruption interruption) const { stream_.send(interruption); }
    Publisher<AudioInterruption> publisher() const { return stream_.publisher(); }

private:
    EventStream<AudioInterruption> stream_;
};

} // namespace Platform::Audio
