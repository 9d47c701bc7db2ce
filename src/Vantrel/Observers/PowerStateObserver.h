#pragma once
// Whether the app should save power: conservative in the system's power-saving mode or at a battery
// charge at or below the threshold, nominal otherwise. A charge the device cannot tell (no battery,
// a desktop machine) is not low: only the power-saving mode makes such a machine conservative. The
// state is evaluated when the observer is made, on every change the power source signals and every
// interval (a battery drains without telling), and each result is published, also when it repeats.
// The haptics and the battery banner follow it. Main thread.
#include "Platform/Async/Clock.h"
#include "Platform/Async/TaskHandle.h"
#include "Platform/Container/Container.h"
#include "Platform/Device/PowerSource.h"
#include "Platform/Reactive/Published.h"

#include <QObject>

#include <chrono>
#include <memory>

namespace Vantrel {

enum class PowerState { nominal, conservative };

// The rule, on one reading.
PowerState powerStateFor(const Platform::Device::PowerReading &reading, float batteryThreshold);

class PowerStateObserver : public QObject {
public:
    struct Options {
        // A charge at or below this (0.0 to 1.0) is low.
        float batteryThreshold = 0.2f;
        // How often the state is evaluated without a signal.
        std::chrono::milliseconds interval{10'000};
    };

    // Evaluates once and starts following the source and the interval.
    PowerStateObserver(std::shared_ptr<Platform::Device::PowerSource> source,
                       std::shared_ptr<Platform::Clock> clock, Options options);
    PowerStateObserver(std::shared_ptr<Platform::Device::PowerSource> source,
                       std::shared_ptr<Platform::Clock> clock);
    ~PowerStateObserver() override;

    const Platform::Published<PowerState> &state() const { return state_; }

private:
    void evaluate();
    QCoro::Task<void> tick(std::stop_token stop);

    std::shared_ptr<Platform::Device::PowerSource> source_;
    std::shared_ptr<Platform::Clock> clock_;
    Options options_;
    Platform::Published<PowerState> state_{PowerState::nominal};
    Platform::Subscription changes_;
    Platform::TaskHandle timer_;
};

inline constexpr Platform::Key<PowerStateObserver> powerStateObserverKey{"powerStateObserver"};

} // namespace Vantrel
