#pragma once
// Where a frame slot's GUI-thread time goes, for the benchmarks that replay a stream into a window
// frame by frame: the events delivered (with the animations they run), the polish of the grabbed
// frame, the syncs and renders (of the grabbed frame and of any the window drew by itself
// meanwhile), and the rest of the grab (the copy of the image). A slow slot is printed with them, so
// a run shows which phase the slow slots spend their time in and whether a streamed event came in
// them.

#include <QList>
#include <QQuickWindow>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace Bench {

// The value below which a share p of the values lie (p = 1: the largest); 0 for none.
template <typename T>
double quantile(QList<T> values, double p) {
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return double(values.at(std::min<qsizetype>(values.size() - 1, qsizetype(p * double(values.size())))));
}

inline qint64 threadCpuNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

struct SlotPhases {
    bool event = false; // a streamed event was delivered in the slot
    qint64 events = 0;
    qint64 polish = 0;
    qint64 sync = 0;
    qint64 render = 0;
    qint64 rest = 0;
};

// Times a slot: `deliver` runs the slot's events (and animations), then the window's frame is
// grabbed; the window's syncs and renders count as such wherever they run in the slot.
class PhaseClock {
public:
    explicit PhaseClock(QQuickWindow &window) {
        const auto direct = Qt::DirectConnection;
        QObject::connect(
            &window, &QQuickWindow::beforeSynchronizing, &window,
            [this] {
                syncStart_ = threadCpuNanoseconds();
                if (firstSync_ == 0)
                    firstSync_ = syncStart_;
            },
            direct);
        QObject::connect(
            &window, &QQuickWindow::afterSynchronizing, &window,
            [this] { sync_ += threadCpuNanoseconds() - syncStart_; }, direct);
        QObject::connect(
            &window, &QQuickWindow::beforeRendering, &window,
            [this] { renderStart_ = threadCpuNanoseconds(); }, direct);
        QObject::connect(
            &window, &QQuickWindow::afterRendering, &window,
            [this] { render_ += threadCpuNanoseconds() - renderStart_; }, direct);
    }

    // The slot's phases and, through `total`, its GUI-thread time.
    template <typename Deliver>
    SlotPhases slot(QQuickWindow &window, bool event, Deliver &&deliver, qint64 &total) {
        SlotPhases phases;
        phases.event = event;
        sync_ = render_ = firstSync_ = 0;
        const qint64 start = threadCpuNanoseconds();
        deliver();
        const qint64 delivered = threadCpuNanoseconds();
        phases.events = delivered - start - sync_ - render_;
        const qint64 syncBefore = sync_, renderBefore = render_;
        firstSync_ = 0;
        const QImage frame = window.grabWindow(); // polish, sync and render, synchronously
        const qint64 end = threadCpuNanoseconds();
        Q_UNUSED(frame);
        phases.polish = firstSync_ ? firstSync_ - delivered : 0;
        phases.sync = sync_;
        phases.render = render_;
        phases.rest = end - delivered - phases.polish - (sync_ - syncBefore) - (render_ - renderBefore);
        total = end - start;
        return phases;
    }

private:
    qint64 sync_ = 0, render_ = 0;
    qint64 firstSync_ = 0; // when the first sync of the grabbed frame began
    qint64 syncStart_ = 0, renderStart_ = 0;
};

// One line for a slow slot: `label` names the run (say "128 KB"), `detail` adds what the benchmark
// counts per slot (may be empty).
inline void printSlowSlot(const char *label, qsizetype index, qsizetype count, qint64 total,
                          const SlotPhases &p, const char *detail = "") {
    std::printf("%s, slot %lld of %lld: %.1f ms, %s%s; events %.1f, polish %.1f, sync %.1f, render %.1f, "
                "rest %.1f ms\n",
                label, static_cast<long long>(index), static_cast<long long>(count), double(total) / 1e6,
                p.event ? "an event" : "no event", detail, double(p.events) / 1e6, double(p.polish) / 1e6,
                double(p.sync) / 1e6, double(p.render) / 1e6, double(p.rest) / 1e6);
}

} // namespace Bench
