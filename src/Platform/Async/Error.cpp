/*
 * Finds the type by rethrowing, as an exception_ptr reveals it only to a catch; null gives false.
 */
#include "Platform/Async/Error.h"

namespace Platform {

bool isCancellation(const std::exception_ptr &ptr) {
    if (!ptr)
        return false;
    try {
        std::rethrow_exception(ptr);
    } catch (const CancelledError &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace Platform
