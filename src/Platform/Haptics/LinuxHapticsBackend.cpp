/*
 * Refuses every engine request by throwing, so callers get no null pointer.
 */
#include "Platform/Haptics/LinuxHapticsBackend.h"

namespace Platform::Haptics {

std::shared_ptr<HapticsEngineDevice> LinuxHapticsBackend::makeEngine() {
    throw HapticsError("this device has no haptic hardware");
}

} // namespace Platform::Haptics
