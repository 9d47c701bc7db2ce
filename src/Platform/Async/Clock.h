#pragma once
// Time goes through an injected Clock so that timed behaviour (polls, debounces, token expiry) is
// tested with ManualClock instead of real waiting.
#include "Platform/Async/Wakeup.h"

#include <QDateTime>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <stop_token>
#include <vector>

namespace Platform {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // Ends after the duration, or with CancelledError on a later turn once stop is requested.
    virtual QCoro::Task<void> sleep(std::chrono::milliseconds duration, std::stop_token stop = {}) = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    QCoro::Task<void> sleep(std::chrono::milliseconds duration, std::stop_token stop = {}) override;
};

// Time stands still until advance(); due sleepers then resume in order of their due time, each as
// a queued call. Main thread.
class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC));
    QDateTime now() const override;
    QCoro::Task<void> sleep(std::chrono::milliseconds duration, std::stop_token stop = {}) override;

    void advance(std::chrono::milliseconds duration);
    // Sleeps that have neither ended nor been cancelled.
    int pendingSleepers() const;

private:
    struct Sleeper {
        QDateTime due;
        std::weak_ptr<Wakeup> wakeup;
    };
    struct State {
        QDateTime now;
        std::vector<Sleeper> sleepers;
    };
    static QCoro::Task<void> sleepOn(std::shared_ptr<State> state, std::chrono::milliseconds duration,
                                     std::stop_token stop);
    std::shared_ptr<State> state_;
};

} // namespace Platform
