#pragma once
// The app's haptic engine: four feedback generators and a transient engine made on first use,
// behind one gate (device support, then the user's preference, then the power state, then whether
// the app is active, stopping at the first that fails). The preference, the power state, the
// application state and the remote switch are read afresh at every call.
//
// Transients play off the main thread unless the remote switch disableAsyncHapticEngine is on, in
// which case they play on the calling thread. Either way the engine is made once for the engine's
// lifetime, also when two first plays overlap, and a failed creation is logged once and never
// retried. Main thread, except the engine's reset handler.
#include "Logging/Log.h"
#include "Platform/Haptics/HapticEngineType.h"
#include "Vantrel/Observers/PowerStateObserver.h"

#include <functional>
#include <memory>

namespace Settings {
class SettingsManager;
}

namespace Vantrel {

class HapticEngine final : public Platform::Haptics::HapticEngineType {
public:
    struct Dependencies {
        std::shared_ptr<Platform::Haptics::HapticsBackend> backend;
        std::shared_ptr<PowerStateObserver> powerStateObserver;
        std::shared_ptr<Settings::SettingsManager> settings;
        // The remote switch disableAsyncHapticEngine; read from any thread.
        std::function<bool()> asyncEngineDisabled;
        // Whether the application is active; by default the application object's state.
        std::function<bool()> applicationActive;
        // By default the category "haptics".
        std::optional<Logging::Log> log;
    };

    explicit HapticEngine(Dependencies dependencies);
    ~HapticEngine() override;

    bool deviceSupportsHaptics() override;
    bool canPlayHaptics() override;
    void prepareSoftImpact() override;
    void prepareMediumImpact() override;
    void prepareNotification() override;
    void softImpactOccurred() override;
    void mediumImpactOccurred() override;
    void notificationOccurred(Platform::Haptics::NotificationType type) override;
    void prepareRigidImpact() override;
    void rigidImpactOccurred() override;
    void playTransient(float intensity) override;
    void playTypingTransient(float intensity) override;

    // The one engine behind the gate; shared with the plays under way and the reset handler.
    class Transients;

private:
    void play(Platform::Haptics::TransientEvent event, bool logFailures);

    Dependencies dependencies_;
    Logging::Log log_;
    std::optional<bool> deviceSupportsHaptics_;
    std::shared_ptr<Transients> transients_;
};

// The app's engine over the registered power state observer, preferences and remote switches, with
// the log category "haptics". The registration of hapticEngine is:
//     container.registerFactory(Platform::Haptics::hapticEngineKey, Platform::Scope::Singleton,
//         [](Platform::Container &c) { return Vantrel::makeHapticEngine(c, c.resolve(powerStateObserverKey));
//         });
std::shared_ptr<Platform::Haptics::HapticEngineType>
makeHapticEngine(Platform::Container &container, std::shared_ptr<PowerStateObserver> powerStateObserver,
                 std::shared_ptr<Platform::Haptics::HapticsBackend> backend = {});

} // namespace Vantrel
