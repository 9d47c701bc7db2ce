#pragma once
// The two process-wide requests to start a new conversation that the main screen follows: once at
// start (shouldStartWithNewThread) and whenever someone outside the main screen asks for one
// (wantsNewThread: the new-conversation link, the message list's new-chat action). Flags only ever
// become true; every assignment of true is published again, so a repeated request starts another
// conversation. Main thread; subscribers get the current value, then each assignment, in the same
// call (the main screen reacts before the setter returns).
#include "Platform/Container/Container.h"
#include "Platform/Reactive/SyncPublished.h"

namespace Vantrel {

class AppSession {
public:
    bool shouldStartWithNewThread() const { return shouldStartWithNewThread_.get(); }
    void setShouldStartWithNewThread() { shouldStartWithNewThread_.set(true); }
    Platform::Publisher<bool> shouldStartWithNewThreadPublisher() const {
        return shouldStartWithNewThread_.publisher();
    }

    bool wantsNewThread() const { return wantsNewThread_.get(); }
    void setWantsNewThread() { wantsNewThread_.set(true); }
    Platform::Publisher<bool> wantsNewThreadPublisher() const { return wantsNewThread_.publisher(); }

private:
    Platform::SyncPublished<bool> shouldStartWithNewThread_{false};
    Platform::SyncPublished<bool> wantsNewThread_{false};
};

inline constexpr Platform::Key<AppSession> appSessionKey{"appSession"};

} // namespace Vantrel
