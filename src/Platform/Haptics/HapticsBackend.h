#pragma once
// The device's haptic hardware as the app plays it: impact and notification feedback generators, and
// an engine that plays transient events with an intensity and a sharpness. The generators are used on
// the main thread; the engine may be made, started and played from any thread (the app plays
// transients off the main thread), so implementations of HapticsEngineDevice and makeEngine() lock.
#include "Platform/Async/Error.h"

#include <functional>
#include <memory>
#include <optional>

namespace Platform::Haptics {

enum class ImpactStyle { soft, medium, rigid };
enum class NotificationType { success, warning, error };

// One transient event at relative time 0. The values go to the hardware as given.
struct TransientEvent {
    float intensity = 0;
    float sharpness = 0;
    bool operator==(const TransientEvent &) const = default;
};

// The hardware refused to make, start or play an engine.
class HapticsError : public Error {
public:
    using Error::Error;
};

// A running connection to the haptic hardware. Any thread.
class HapticsEngineDevice {
public:
    virtual ~HapticsEngineDevice() = default;
    // Starts the engine, also when it runs already. Throws HapticsError.
    virtual void start() = 0;
    // Plays one transient now on a player made for it. Throws HapticsError.
    virtual void play(const TransientEvent &event) = 0;
    // Called, on a thread of the device's choosing, after the system has reset the engine; the
    // engine then needs a start before it plays again.
    virtual void setResetHandler(std::function<void()> handler) = 0;
};

class HapticsBackend {
public:
    virtual ~HapticsBackend() = default;
    // Whether the hardware can play haptics at all. Any thread.
    virtual bool supportsHaptics() const = 0;

    // The feedback generators. Main thread.
    virtual void prepareImpact(ImpactStyle style) = 0;
    // Without an intensity the generator plays its own default.
    virtual void impactOccurred(ImpactStyle style, std::optional<float> intensity) = 0;
    virtual void prepareNotification() = 0;
    virtual void notificationOccurred(NotificationType type) = 0;

    // A new engine. Throws HapticsError. Any thread.
    virtual std::shared_ptr<HapticsEngineDevice> makeEngine() = 0;
};

} // namespace Platform::Haptics
