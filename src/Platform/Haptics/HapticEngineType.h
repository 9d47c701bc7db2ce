#pragma once
// The one service through which the app plays haptic feedback, behind one gate: nothing plays unless
// the device, the user's preference, the power state and the application state all allow it. A
// closed gate is no error: the call does nothing. Main thread.
#include "Platform/Container/Container.h"
#include "Platform/Haptics/HapticsBackend.h"

namespace Platform::Haptics {

class HapticEngineType {
public:
    HapticEngineType() = default;
    HapticEngineType(const HapticEngineType &) = delete;
    HapticEngineType &operator=(const HapticEngineType &) = delete;
    virtual ~HapticEngineType() = default;

    // Fixed at its first read.
    virtual bool deviceSupportsHaptics() = 0;
    // The gate, read afresh at every call.
    virtual bool canPlayHaptics() = 0;

    virtual void prepareSoftImpact() = 0;
    virtual void prepareMediumImpact() = 0;
    virtual void prepareNotification() = 0;
    // At full intensity.
    virtual void softImpactOccurred() = 0;
    // At the generator's own intensity.
    virtual void mediumImpactOccurred() = 0;
    virtual void notificationOccurred(NotificationType type) = 0;
    // The firm click of a control passing a detent, at the generator's own intensity. Engines that
    // never play keep these empty defaults.
    virtual void prepareRigidImpact() {}
    virtual void rigidImpactOccurred() {}
    // One transient of intensity 0.9 x intensity and sharpness 0.
    virtual void playTransient(float intensity) = 0;
    // One transient of intensity 0.9 x intensity and a sharpness of 0.1 x intensity plus a random
    // 0.2 to 0.4, so that a run of them sounds like keys.
    virtual void playTypingTransient(float intensity) = 0;
};

// An engine that never plays, for the programs around the app that show its views without haptics
// (the scene tool, view tests).
class SilentHapticEngine final : public HapticEngineType {
public:
    bool deviceSupportsHaptics() override { return false; }
    bool canPlayHaptics() override { return false; }
    void prepareSoftImpact() override {}
    void prepareMediumImpact() override {}
    void prepareNotification() override {}
    void softImpactOccurred() override {}
    void mediumImpactOccurred() override {}
    void notificationOccurred(NotificationType) override {}
    void playTransient(float) override {}
    void playTypingTransient(float) override {}
};

// The container's registration of the app's haptic engine (a singleton).
inline constexpr Platform::Key<HapticEngineType> hapticEngineKey{"hapticEngine"};

} // namespace Platform::Haptics
