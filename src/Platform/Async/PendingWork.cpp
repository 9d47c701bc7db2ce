#include "Platform/Async/PendingWork.h"

#include "Platform/Async/Worker.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QThreadPool>

namespace Platform {

void finishPendingWork(std::chrono::milliseconds bound) {
    const auto givePostedTurns = [] {
        for (int round = 0; round < 20; ++round) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    };
    givePostedTurns();
    QThreadPool *pool = QThreadPool::globalInstance();
    const QDeadlineTimer deadline(bound);
    while ((pool->activeThreadCount() > 0 || SerialExecutor::workInFlight() > 0) && !deadline.hasExpired()) {
        // The global pool can be waited for; a serial executor's work is only counted.
        if (pool->activeThreadCount() > 0)
            pool->waitForDone(int(deadline.remainingTime()));
        else
            QThread::msleep(1);
        givePostedTurns();
    }
}

} // namespace Platform
