/*
 * Ends the process in one of two ways: with an exit status, skipping exit handlers and static
 * destructors if the flag was set earlier, or by a signal put back to its default action.
 */
#include "Platform/Process/ProcessEnd.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define VANTREL_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTREL_LEAK_CHECK 1
#endif
#endif

#ifdef VANTREL_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace Platform {

namespace {
std::atomic<bool> skipTeardown{false};
}

void skipLibraryTeardownAtExit() {
    skipTeardown.store(true, std::memory_order_relaxed);
}

int endProcess(int status) {
    if (!skipTeardown.load(std::memory_order_relaxed))
        return status;
    // _Exit need not flush stdio buffers, so output still held there could be lost without this.
    std::fflush(nullptr);
#ifdef VANTREL_LEAK_CHECK
    __lsan_do_leak_check();
#endif
    std::_Exit(status);
}

void endProcessBySignal(int signal) {
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    ::sigaction(signal, &defaultAction, nullptr);
    // A blocked signal, as inside its own handler, would only stay pending after raise, and the
    // fallback exit would run instead.
    sigset_t unblocked;
    sigemptyset(&unblocked);
    sigaddset(&unblocked, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &unblocked, nullptr);
    ::raise(signal);
    // Only if the signal could not end the process.
    ::_exit(128 + signal);
}

} // namespace Platform
