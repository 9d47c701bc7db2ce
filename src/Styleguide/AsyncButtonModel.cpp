/*
 * Tracks the runs of an asynchronous button action and derives its disabled and spinner states.
 * begin() numbers a run and, if the options ask for it, starts a delayed task kept in a map under
 * that number; end() drops the task and resets both states.
 */
#include "Styleguide/AsyncButtonModel.h"

#include "Platform/Async/Error.h"

#include <QPointer>
#include <QQmlEngine>

namespace Styleguide {

namespace {
// The engine's dynamic property that holds the buttons' clock.
constexpr const char *providedClock = "styleguideAsyncButtonClock";

// Falls back to the system clock both when the button has no QML engine and when the engine
// carries no clock. Since begin() asks anew for each run, a clock provided later applies to later
// runs.
std::shared_ptr<Platform::Clock> clockOf(const QObject *button) {
    const QQmlEngine *engine = qmlEngine(button);
    auto clock = engine ? engine->property(providedClock).value<std::shared_ptr<Platform::Clock>>() : nullptr;
    return clock ? std::move(clock) : std::make_shared<Platform::SystemClock>();
}
} // namespace

void AsyncButtonModel::provideClock(QQmlEngine &engine, std::shared_ptr<Platform::Clock> clock) {
    engine.setProperty(providedClock, QVariant::fromValue(std::move(clock)));
}

AsyncButtonModel::AsyncButtonModel(QObject *parent)
    : QObject(parent) {}

AsyncButtonModel::~AsyncButtonModel() = default;

void AsyncButtonModel::setOptions(ActionOptions options) {
    if (options == options_)
        return;
    options_ = options;
    emit optionsChanged();
}

int AsyncButtonModel::begin() {
    const int run = nextRun_++;
    if (options_.testFlag(DisableButton))
        setDisabled(true);
    if (options_.testFlag(ShowProgressView)) {
        // The task holds the model weakly and the clock strongly: the button may be destroyed
        // during the delay, but the clock must outlast it.
        auto start = [self = QPointer(this), clock = clockOf(this)](std::stop_token stop) {
            return showProgressLater(self, clock, std::move(stop));
        };
        progressDelays_.emplace(run, Platform::TaskHandle::start(start));
    }
    return run;
}

void AsyncButtonModel::end(int run) {
    progressDelays_.erase(run); // cancels the delay of that run
    // Both states are reset whatever the options say now, so options changed during a run cannot
    // leave the button disabled. The delay of another run stays: if run 2 began at 50 ms and run 1
    // ends at 100 ms, run 2 still shows the spinner at 200 ms.
    setDisabled(false);
    setProgressVisible(false);
}

QCoro::Task<void> AsyncButtonModel::showProgressLater(QPointer<AsyncButtonModel> self,
                                                      std::shared_ptr<Platform::Clock> clock,
                                                      std::stop_token stop) {
    try {
        co_await clock->sleep(progressDelay, stop);
    } catch (const Platform::CancelledError &) {
        co_return;
    }
    // Checked again after the wait, as the model may be gone or a stop requested by the time the
    // coroutine resumes.
    if (self && !stop.stop_requested())
        self->setProgressVisible(true);
}

void AsyncButtonModel::setDisabled(bool value) {
    if (value == disabled_)
        return;
    disabled_ = value;
    emit disabledChanged();
}

void AsyncButtonModel::setProgressVisible(bool value) {
    if (value == progressVisible_)
        return;
    progressVisible_ = value;
    emit progressVisibleChanged();
}

} // namespace Styleguide
