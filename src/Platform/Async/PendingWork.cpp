#include "Platform/Async/PendingWork.h"

#include "Platform/Async/Worker.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QEventLoop>
#include <QThread>
#include <QThreadPool>

namespace Platform {

void finishPendingWork(std::chrono::milliseconds bound) {
    // Values released on the main thread go at once rather than with a later job.
    const auto givePostedTurns = [] {
        for (int round = 0; round < 20; ++round) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            releaseLeftovers();
        }
    };
    givePostedTurns();
    QThreadPool *pool = QThreadPool::globalInstance();
    const auto busy = [pool] { return pool->activeThreadCount() > 0 || workInFlight() > 0; };
    const QDeadlineTimer deadline(bound);
    while (busy() && !deadline.hasExpired()) {
        // The global pool's threads can be waited for; other work, and results on their way back
        // to the main thread, are only counted.
        if (pool->activeThreadCount() > 0)
            pool->waitForDone(int(deadline.remainingTime()));
        else
            QThread::msleep(1);
        givePostedTurns();
    }
    // Said out loud: a caller that goes on (a test comparing results, the end of the process) would
    // otherwise meet half-finished work with no hint of why.
    if (busy())
        qWarning("finishPendingWork gave up after %lld ms: %d busy thread(s) on the global pool, %d job(s) "
                 "not back yet",
                 static_cast<long long>(bound.count()), pool->activeThreadCount(), workInFlight());
}

} // namespace Platform
