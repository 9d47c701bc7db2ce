/*
 * Both clocks suspend a sleep on a Wakeup, fired by a QTimer in real time or by advance() in
 * manual time. Manual sleepers are listed weakly in a shared State, so a cancelled sleep need not
 * remove its entry; advance() drops it once the wakeup is gone.
 */
#include "Platform/Async/Clock.h"

#include <QTimer>
#include <algorithm>

namespace Platform {

QDateTime SystemClock::now() const {
    return QDateTime::currentDateTimeUtc();
}

QCoro::Task<void> SystemClock::sleep(std::chrono::milliseconds duration, std::stop_token stop) {
    assertMainThread("Clock::sleep");
    auto wakeup = Wakeup::make();
    // The timer belongs to this frame: it dies with the wait whichever way the wait ends.
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [weak = std::weak_ptr<Wakeup>(wakeup)] {
        if (auto w = weak.lock())
            w->wake();
    });
    timer.start(duration);
    co_await wakeup->wait(std::move(stop));
}

ManualClock::ManualClock(QDateTime start)
    : state_(std::make_shared<State>(State{std::move(start), {}})) {}

QDateTime ManualClock::now() const {
    return state_->now;
}

QCoro::Task<void> ManualClock::sleep(std::chrono::milliseconds duration, std::stop_token stop) {
    // Passing the state, not this, lets a suspended sleep outlive the clock object.
    return sleepOn(state_, duration, std::move(stop));
}

QCoro::Task<void> ManualClock::sleepOn(std::shared_ptr<State> state, std::chrono::milliseconds duration,
                                       std::stop_token stop) {
    assertMainThread("Clock::sleep");
    auto wakeup = Wakeup::make();
    // Zero or negative sleeps are never listed, so they end without advance().
    if (duration.count() <= 0)
        wakeup->wake();
    else
        state->sleepers.push_back({state->now.addMSecs(duration.count()), wakeup});
    co_await wakeup->wait(std::move(stop));
}

void ManualClock::advance(std::chrono::milliseconds duration) {
    assertMainThread("ManualClock::advance");
    // Time jumps in one step: after advance(200), a sleeper due at 100 reads 200, and its next 50
    // ms sleep is due at 250.
    state_->now = state_->now.addMSecs(duration.count());
    auto &sleepers = state_->sleepers;
    // The pass below wakes in list order, so sort by due time first; stable keeps equal due times
    // in call order.
    std::stable_sort(sleepers.begin(), sleepers.end(),
                     [](const Sleeper &a, const Sleeper &b) { return a.due < b.due; });
    std::erase_if(sleepers, [now = state_->now](const Sleeper &s) {
        auto wakeup = s.wakeup.lock();
        if (!wakeup)
            return true;
        if (s.due > now)
            return false;
        wakeup->wake();
        return true;
    });
}

int ManualClock::pendingSleepers() const {
    // Ended sleeps may stay listed until advance(), hence both checks.
    return int(std::count_if(state_->sleepers.begin(), state_->sleepers.end(), [](const Sleeper &s) {
        auto w = s.wakeup.lock();
        return w && w->isWaiting();
    }));
}

} // namespace Platform
