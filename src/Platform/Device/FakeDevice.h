#pragma once
// Device sources driven by hand, for tests of the services that follow the device: a network path
// that reports what it is told, a battery and power mode set directly, a keyboard switched to a
// language. Main thread.
#include "Platform/Device/InputModeSource.h"
#include "Platform/Device/NetworkPathMonitor.h"
#include "Platform/Device/PowerSource.h"
#include "Platform/Reactive/EventStream.h"

namespace Platform::Device {

class FakeNetworkPathMonitor final : public NetworkPathMonitor {
public:
    void start(std::function<void(NetworkPathStatus)> handler) override {
        ++starts;
        handler_ = std::move(handler);
    }
    // Hands the status to the handler, as a path change does; nothing before start().
    void report(NetworkPathStatus status) {
        if (handler_)
            handler_(status);
    }
    int starts = 0;

private:
    std::function<void(NetworkPathStatus)> handler_;
};

class FakePowerSource final : public PowerSource {
public:
    explicit FakePowerSource(PowerReading initial = {})
        : reading_(initial) {}
    PowerReading reading() const override { return reading_; }
    Platform::Publisher<std::monostate> changes() const override { return changes_.publisher(); }
    // Stores the reading and signals the change.
    void set(PowerReading reading) {
        reading_ = reading;
        changes_.send({});
    }
    // Stores the reading without a signal, as a battery that drains between notifications.
    void setQuietly(PowerReading reading) { reading_ = reading; }

private:
    PowerReading reading_;
    Platform::EventStream<std::monostate> changes_;
};

class FakeInputModeSource final : public InputModeSource {
public:
    std::optional<QLocale> currentLanguage() const override { return language_; }
    Platform::Publisher<std::monostate> changes() const override { return changes_.publisher(); }
    // Switches the input mode and signals it (also when the language is the same).
    void switchTo(std::optional<QLocale> language) {
        language_ = std::move(language);
        changes_.send({});
    }

private:
    std::optional<QLocale> language_;
    Platform::EventStream<std::monostate> changes_;
};

} // namespace Platform::Device
