/*
 * Alternates a sleep with an awaited step, testing the owner after each wait because it may have
 * been destroyed while the coroutine was suspended.
 */
#include "Vantrel/Observers/Polling.h"

namespace Vantrel::detail {

QCoro::Task<void> repeatEvery(QPointer<QObject> owner, std::shared_ptr<Platform::Clock> clock,
                              std::chrono::milliseconds interval, std::stop_token stop,
                              std::function<QCoro::Task<void>()> step) {
    for (;;) {
        co_await clock->sleep(interval, stop);
        if (!owner)
            co_return;
        co_await step();
        if (!owner)
            co_return;
    }
}

} // namespace Vantrel::detail
