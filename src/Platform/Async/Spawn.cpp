/*
 * Logs what escaped a detached task, sorting it by rethrow. CancelledError is also a
 * std::exception, so its handler must come first or cancellations would be logged.
 */
#include "Platform/Async/Spawn.h"

namespace Platform::detail {

void logEscapedException(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const CancelledError &) {
        // Cancellation ends a task normally.
    } catch (const std::exception &e) {
        qCWarning(platformLog) << "a detached task failed:" << e.what();
    } catch (...) {
        qCWarning(platformLog) << "a detached task failed with a non-standard exception";
    }
}

} // namespace Platform::detail
