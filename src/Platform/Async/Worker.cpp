#include "Platform/Async/Worker.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace Platform {

namespace {

// Main thread only, as is everything below.
detail::Leftovers &leftovers() {
    static detail::Leftovers values;
    return values;
}

// Runs leftoverWait after the first of the values released since the last job, unless a job takes
// them first. Made with the application object and gone with it; none without one.
QTimer *releaseTimer() {
    static QPointer<QTimer> timer;
    if (!timer) {
        auto *app = QCoreApplication::instance();
        if (!app)
            return nullptr;
        timer = new QTimer(app);
        timer->setSingleShot(true);
        timer->setInterval(leftoverWait);
        QObject::connect(timer, &QTimer::timeout, app, [] { releaseLeftovers(); });
    }
    return timer;
}

} // namespace

namespace detail {

void leave(std::shared_ptr<const void> value) {
    assertMainThread("releaseOnWorker");
    const bool first = leftovers().empty();
    leftovers().push_back(std::move(value));
    if (!first)
        return;
    if (QTimer *timer = releaseTimer())
        timer->start();
    else
        releaseLeftovers();
}

Leftovers takeLeftovers() {
    if (!isMainThread() || leftovers().empty())
        return {};
    if (QTimer *timer = releaseTimer())
        timer->stop();
    return std::exchange(leftovers(), {});
}

} // namespace detail

void releaseLeftovers() {
    detail::Leftovers values = detail::takeLeftovers();
    if (values.empty())
        return;
    ++detail::workInFlight;
    QThreadPool::globalInstance()->start([values = std::move(values)]() mutable {
        values.clear();
        --detail::workInFlight;
    });
}

} // namespace Platform
