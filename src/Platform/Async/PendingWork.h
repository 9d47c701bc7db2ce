#pragma once
// Lets work that was stopped or is still under way come to its end when no event loop runs any
// more: at the end of a process, after its services were dropped, and between test functions.
// Stopped waits (timers, aborted requests) end on a later turn of the event loop, and work on a
// worker pool resumes its coroutine with a posted call, which may hand out more work; both need
// turns that no running loop gives.
#include <chrono>

namespace Platform {

// Gives posted calls and deferred deletes their turns, and values released on the main thread a job
// of their own (releaseOnWorker), until Qt's global pool, every serial executor and every other pool
// (onPool) are idle, or until bound has passed (a job that never ends cannot hang the caller); a
// warning names the work still under way when it gives up.
// Main thread, outside any running event loop.
void finishPendingWork(std::chrono::milliseconds bound = std::chrono::seconds(10));

} // namespace Platform
