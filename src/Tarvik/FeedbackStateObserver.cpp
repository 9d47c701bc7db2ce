#include "Tarvik/FeedbackStateObserver.h"
#include "Platform/Async/MainThread.h"

namespace Tarvik {

void FeedbackStateObserver::triggerOneOff() {
    if (Platform::isMainThread()) {
        thanks_.set(Thanks{});
        return;
    }
    // A copy of the publisher shares its value and subscribers, and outlives this observer if need be.
    Platform::postToMain([thanks = thanks_]() mutable { thanks.set(Thanks{}); });
}

} // namespace Tarvik
