#pragma once
// The thank-you after an accepted rating. Each assignment of a Thanks is one event, also when one is
// already present, so every accepted rating shows its own banner; the value is never cleared. The
// banner is interface state, so the value is written and served on the main thread whichever thread
// the rating's request finished on.
#include "Platform/Reactive/Published.h"

#include <optional>

namespace Tarvik {

struct Thanks {
    bool operator==(const Thanks &) const = default;
};

class FeedbackStateObserver {
public:
    // Absent until the first accepted rating. A new subscriber first gets the current value.
    std::optional<Thanks> thanks() const { return thanks_.get(); }
    Platform::Publisher<std::optional<Thanks>> thanksPublisher() const { return thanks_.publisher(); }

    // Assigns a new Thanks on the main thread: at once when called there, else on a later turn.
    void triggerOneOff();

private:
    Platform::Published<std::optional<Thanks>> thanks_{std::nullopt};
};

} // namespace Tarvik
