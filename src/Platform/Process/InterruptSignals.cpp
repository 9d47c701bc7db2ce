#include "Platform/Process/InterruptSignals.h"

#include "Platform/Process/ProcessEnd.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace Platform {

namespace {

constexpr int caught[] = {SIGINT, SIGHUP};
struct sigaction previous[std::size(caught)] = {};
// The pipe's write end, read by the handler: a lock-free atomic may be read there.
std::atomic<int> writeEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

// Async-signal-safe: write, and errno kept as it was for the code the signal interrupted. The write
// end never blocks; a pipe full of signals not read yet loses nothing that matters.
void onInterrupt(int signal) {
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(writeEnd.load(), &number, 1);
    errno = savedErrno;
}

} // namespace

InterruptSignals::InterruptSignals() {
    if (writeEnd.load() != -1)
        throw std::logic_error("one InterruptSignals at a time");
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("no pipe for the interrupt signals");
    writeEnd.store(pipe_[1]);
    notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { readPipe(); });
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // Reads and waits that a signal interrupts go on; the run learns of it from the pipe.
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(caught); ++i)
        ::sigaction(caught[i], &action, &previous[i]);
}

InterruptSignals::~InterruptSignals() {
    for (size_t i = 0; i < std::size(caught); ++i)
        ::sigaction(caught[i], &previous[i], nullptr);
    writeEnd.store(-1);
    notifier_.reset();
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void InterruptSignals::readPipe() {
    unsigned char numbers[16];
    for (ssize_t count; (count = ::read(pipe_[0], numbers, sizeof numbers)) > 0;) {
        for (ssize_t i = 0; i < count; ++i)
            received_.send(numbers[i]);
    }
}

void InterruptSignals::endProcessBy(int signal) {
    std::fflush(nullptr);
    endProcessBySignal(signal);
}

} // namespace Platform
