#pragma once
// The device's power: the battery's charge and whether the user asked the system to save power.
// The desktop reads them over D-Bus, with the kernel's power-supply files as a fallback
// (SystemPowerSource.h); tests set them by hand (FakeDevice.h). Main thread.
#include "Platform/Reactive/Publisher.h"

#include <QMetaType>

#include <optional>
#include <variant>

namespace Platform::Device {

struct PowerReading {
    // The charge, from 0.0 to 1.0; nothing when no battery was found or it does not tell its charge
    // (a desktop machine).
    std::optional<float> batteryLevel;
    // The system's power-saving mode is on.
    bool lowPowerMode = false;
    bool operator==(const PowerReading &) const = default;
};

class PowerSource {
public:
    virtual ~PowerSource() = default;
    // The last values the source knows; immediate.
    virtual PowerReading reading() const = 0;
    // One signal after each change of the reading, on the main thread.
    virtual Platform::Publisher<std::monostate> changes() const = 0;
};

} // namespace Platform::Device

Q_DECLARE_METATYPE(Platform::Device::PowerReading)
