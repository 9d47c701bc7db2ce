#pragma once
// The battery charge from the kernel's power-supply files, for systems without UPower: every
// supply of type "Battery" that powers the system (scope not "Device", which marks a mouse's or a
// headset's battery), its energy (or charge) now against full summed over all of them, or the mean
// of their "capacity" percentages when they tell no energy. Nothing when no such battery exists or
// none can be read. Blocking file reads: call it on a worker.
#include <QString>

#include <optional>

namespace Platform::Device {

std::optional<float> readSysfsBatteryLevel(const QString &powerSupplyRoot);

} // namespace Platform::Device
