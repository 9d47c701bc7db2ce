#pragma once
// The main thread is where every service and all published state live. Work from other threads
// reaches it through postToMain, a queued call on one dispatcher object, so everything posted runs
// in posting order.
#include <QLoggingCategory>
#include <functional>

Q_DECLARE_LOGGING_CATEGORY(platformLog)

namespace Platform {

bool isMainThread();

// Stops the process when called off the main thread: a service touched from a worker is a bug that
// would otherwise corrupt state silently.
void assertMainThread(const char *where = nullptr);

// Runs fn on the main thread in a call of its own, FIFO with every other posted call: never inside
// the caller, so the caller may go on using or destroying its objects. A call posted from a posted
// call may run in the same turn of the event loop, once the calls before it have run (a chain of
// hand-overs costs no turn per link). Callable from any thread. An exception escaping fn is logged
// and dropped.
void postToMain(std::function<void()> fn);

} // namespace Platform
