#include "Styleguide/AsyncButtonModel.h"

#include "Platform/Async/Error.h"

#include <QPointer>

namespace Styleguide {

namespace {
std::shared_ptr<Platform::Clock> &componentClock() {
    static std::shared_ptr<Platform::Clock> clock = std::make_shared<Platform::SystemClock>();
    return clock;
}
} // namespace

void AsyncButtonModel::setClock(std::shared_ptr<Platform::Clock> clock) {
    Platform::assertMainThread("AsyncButtonModel::setClock");
    componentClock() = std::move(clock);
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
        auto start = [self = QPointer(this), clock = componentClock()](std::stop_token stop) {
            return showProgressLater(self, clock, std::move(stop));
        };
        progressDelays_.emplace(run, Platform::TaskHandle::start(start));
    }
    return run;
}

void AsyncButtonModel::end(int run) {
    progressDelays_.erase(run); // cancels the delay of that run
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
