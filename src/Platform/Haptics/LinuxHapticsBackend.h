#pragma once
// The desktop has no haptic hardware: the backend reports no support, so the haptic engine's gate
// stays closed; should anything still call it, it plays nothing.
#include "Platform/Haptics/HapticsBackend.h"

namespace Platform::Haptics {

class LinuxHapticsBackend final : public HapticsBackend {
public:
    bool supportsHaptics() const override { return false; }
    void prepareImpact(ImpactStyle) override {}
    void impactOccurred(ImpactStyle, std::optional<float>) override {}
    void prepareNotification() override {}
    void notificationOccurred(NotificationType) override {}
    // Throws HapticsError: there is no engine to make.
    std::shared_ptr<HapticsEngineDevice> makeEngine() override;
};

} // namespace Platform::Haptics
