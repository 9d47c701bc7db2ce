#pragma once
// Ctrl-C (SIGINT) and the terminal's hang-up (SIGHUP) for a process that stops its work itself
// instead of dying at once. The handler does only what a signal handler may: it writes the signal's
// number to a pipe, whose other end a socket notifier reads on the main thread, which then tells the
// subscribers. One instance at a time; main thread.
#include "Platform/Reactive/EventStream.h"

#include <memory>

class QSocketNotifier;

namespace Platform {

class InterruptSignals {
public:
    // Catches both signals from here on.
    InterruptSignals();
    // Gives both signals back the handling they had before.
    ~InterruptSignals();
    InterruptSignals(const InterruptSignals &) = delete;
    InterruptSignals &operator=(const InterruptSignals &) = delete;

    // Each signal caught, by its number, in order.
    Publisher<int> received() const { return received_.publisher(); }

    // Ends the process by signal as the signal's default action does, so that a shell or a script
    // sees an interruption, not an exit status. For a process that has done its clean-up.
    [[noreturn]] static void endProcessBy(int signal);

private:
    void readPipe();

    int pipe_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
    EventStream<int> received_;
};

} // namespace Platform
