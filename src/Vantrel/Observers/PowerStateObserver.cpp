/*
 * Publishes the power state from three triggers that share evaluate(): construction, the source's
 * signal and a timer on the clock. Each takes a fresh reading, so none depends on another having
 * run.
 */
#include "Vantrel/Observers/PowerStateObserver.h"

#include "Vantrel/Observers/Polling.h"

namespace Vantrel {

PowerState powerStateFor(const Platform::Device::PowerReading &reading, float batteryThreshold) {
    // The mode outranks the charge, so a full battery is conservative too while it is on.
    // Otherwise, with a threshold of 0.2, a charge of 0.15 is conservative and 0.5 nominal.
    if (reading.lowPowerMode)
        return PowerState::conservative;
    if (reading.batteryLevel && *reading.batteryLevel <= batteryThreshold)
        return PowerState::conservative;
    return PowerState::nominal;
}

PowerStateObserver::PowerStateObserver(std::shared_ptr<Platform::Device::PowerSource> source,
                                       std::shared_ptr<Platform::Clock> clock, Options options)
    : source_(std::move(source))
    , clock_(std::move(clock))
    , options_(options) {
    // The timer's first tick comes an interval later, so this replaces the nominal default with a
    // real result before the constructor returns.
    evaluate();
    changes_ = source_->changes().subscribe(this, [this](const std::monostate &) { evaluate(); });
    timer_ = Platform::TaskHandle::start([this](std::stop_token stop) { return tick(std::move(stop)); });
}

PowerStateObserver::PowerStateObserver(std::shared_ptr<Platform::Device::PowerSource> source,
                                       std::shared_ptr<Platform::Clock> clock)
    : PowerStateObserver(std::move(source), std::move(clock), Options{}) {}

PowerStateObserver::~PowerStateObserver() = default;

void PowerStateObserver::evaluate() {
    state_.set(powerStateFor(source_->reading(), options_.batteryThreshold));
}

QCoro::Task<void> PowerStateObserver::tick(std::stop_token stop) {
    return detail::repeatEvery(this, clock_, options_.interval, std::move(stop),
                               [this]() -> QCoro::Task<void> {
                                   evaluate();
                                   // Nothing is awaited here; co_return is what makes the lambda a
                                   // coroutine, whose task repeatEvery() can await.
                                   co_return;
                               });
}

} // namespace Vantrel
