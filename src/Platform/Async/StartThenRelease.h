#pragma once
// For a task that waits on a service's operation but must not keep the service alive: a service of
// the session scope goes at sign-out, and its operation then ends, instead of living on in the
// frame of a task that holds it. The operation starts at once (a QCoro task runs to its first
// suspension), the caller's pointer is let go, and the caller awaits the started task. Main thread.
#include <functional>
#include <memory>
#include <utility>

namespace Platform {

// Starts operation on *service with args, then resets service (the caller's own pointer: a pointer
// taken by value would live until the end of the caller's co_await), and returns the started task.
template <typename Service, typename Operation, typename... Args>
auto startThenRelease(std::shared_ptr<Service> &service, Operation operation, Args &&...args) {
    auto task = std::invoke(operation, *service, std::forward<Args>(args)...);
    service.reset();
    return task;
}

} // namespace Platform
