/*
 * Plays impacts, notifications and transients through a haptics backend, each behind the same
 * gate, canPlayHaptics(). Impacts and notifications go straight to the backend on the calling
 * thread, while transients need an engine device, which the Transients helper makes on first use
 * and starts before each play. A remote flag, read at every play, decides whether that work runs
 * on a worker or on the calling thread. The helper is held by shared pointer, so a worker task
 * keeps it alive even when the HapticEngine is gone.
 */
#include "Vantrel/Haptics/HapticEngine.h"

#include "Flagpole/FeatureFlagRegistrations.h"
#include "Platform/Async/Spawn.h"
#include "Platform/Async/Worker.h"
#include "Platform/Haptics/LinuxHapticsBackend.h"
#include "Settings/SettingsManager.h"

#include <QGuiApplication>
#include <QRandomGenerator>

#include <algorithm>
#include <mutex>

namespace Vantrel {

using Platform::Haptics::HapticsEngineDevice;
using Platform::Haptics::ImpactStyle;
using Platform::Haptics::NotificationType;
using Platform::Haptics::TransientEvent;

namespace {
const Logging::Log &hapticsLog() {
    static const Logging::Log instance(QStringLiteral("haptics"));
    return instance;
}

// The hardware takes both values from 0 to 1; anything outside only asks it to guess.
TransientEvent clamped(TransientEvent event) {
    event.intensity = std::clamp(event.intensity, 0.0f, 1.0f);
    event.sharpness = std::clamp(event.sharpness, 0.0f, 1.0f);
    return event;
}
} // namespace

// Worker tasks and the reset handler reach the engine from any thread: its one creation and the
// fields they read are guarded here, and nothing in it touches the main-thread generators except
// through postToMain.
class HapticEngine::Transients : public std::enable_shared_from_this<HapticEngine::Transients> {
public:
    Transients(std::shared_ptr<Platform::Haptics::HapticsBackend> backend,
               std::function<bool()> asyncDisabled, Logging::Log log)
        : backend_(std::move(backend))
        , asyncDisabled_(std::move(asyncDisabled))
        , log_(std::move(log)) {}

    bool asyncDisabled() const { return asyncDisabled_(); }

    // Starts the engine and plays the event on it; nothing without an engine. Throws HapticsError.
    void playNow(const TransientEvent &event) {
        const auto engine = this->engine();
        if (!engine)
            return;
        engine->start();
        engine->play(event);
    }

    // Static, with self passed by value, so the coroutine frame owns a reference across the
    // co_await. Standard exceptions from starting or playing end here, logged only if logFailures
    // is set.
    static QCoro::Task<void> playOnWorker(std::shared_ptr<Transients> self, TransientEvent event,
                                          bool logFailures) {
        try {
            // Named first: g++ 12 frees a lambda temporary inside a co_await expression too early.
            auto work = [self, event] { self->playNow(event); };
            co_await Platform::onWorker(std::move(work));
        } catch (const std::exception &e) {
            if (logFailures)
                self->log_.info(QStringLiteral("Failed to start haptic engine"), e);
        }
    }

private:
    // Made on the first call, present or absent for good.
    std::shared_ptr<HapticsEngineDevice> engine() {
        // Held while the engine is made, so two workers asking at once cannot make two. The mutex
        // is not recursive, so nothing that makeEngine() runs on this thread may call engine()
        // again.
        std::lock_guard lock(mutex_);
        if (!engineMade_) {
            // Set before the attempt: after a failure engine_ stays null, and later calls return
            // that null instead of trying again.
            engineMade_ = true;
            engine_ = makeEngine();
        }
        return engine_;
    }

    std::shared_ptr<HapticsEngineDevice> makeEngine() {
        try {
            auto engine = backend_->makeEngine();
            // The handler holds a weak pointer because this object owns the engine; a strong one
            // stored in the engine would keep both alive forever.
            engine->setResetHandler([weak = weak_from_this()] {
                if (const auto self = weak.lock())
                    self->restartAfterReset();
            });
            return engine;
        } catch (const std::exception &e) {
            log_.error(QStringLiteral("Failed to create haptic engine"), e);
            // The impacts still work without the engine; have the next one ready.
            Platform::postToMain([backend = backend_] { backend->prepareImpact(ImpactStyle::medium); });
            return nullptr;
        }
    }

    // Called by the device on a thread of its choosing, with the engine already made.
    void restartAfterReset() {
        log_.info(QStringLiteral("Haptic engine reset, restarting now!"));
        // Takes self as a parameter and catches standard exceptions itself, so both paths below
        // can use it and a failed restart ends in the log.
        const auto restart = [](const std::shared_ptr<Transients> &self) {
            try {
                if (const auto engine = self->engine())
                    engine->start();
            } catch (const std::exception &e) {
                self->log_.error(QStringLiteral("Failed to restart haptic engine"), e);
            }
        };
        // With the async flag off limits, the restart runs right here on the device's thread,
        // before the handler returns.
        if (asyncDisabled()) {
            restart(shared_from_this());
            return;
        }
        // The coroutine is spawned from the main thread, whatever thread the reset came on, and
        // only the restart itself moves to a worker.
        Platform::postToMain(
            [self = shared_from_this(), restart] { Platform::spawn(restartOnWorker(self, restart)); });
    }

    template <typename F>
    static QCoro::Task<void> restartOnWorker(std::shared_ptr<Transients> self, F restart) {
        auto work = [self, restart] { restart(self); };
        co_await Platform::onWorker(std::move(work));
    }

    std::shared_ptr<Platform::Haptics::HapticsBackend> backend_;
    std::function<bool()> asyncDisabled_;
    Logging::Log log_;
    std::mutex mutex_;
    bool engineMade_ = false;
    std::shared_ptr<HapticsEngineDevice> engine_;
};

HapticEngine::HapticEngine(Dependencies dependencies)
    : dependencies_(std::move(dependencies))
    , log_(dependencies_.log.value_or(hapticsLog())) {
    // Without a supplied check, the application's own state decides; with no QGuiApplication
    // instance it counts as inactive, so nothing plays.
    if (!dependencies_.applicationActive)
        dependencies_.applicationActive = [] {
            return qGuiApp && QGuiApplication::applicationState() == Qt::ApplicationActive;
        };
    transients_ =
        std::make_shared<Transients>(dependencies_.backend, dependencies_.asyncEngineDisabled, log_);
}

HapticEngine::~HapticEngine() = default;

bool HapticEngine::deviceSupportsHaptics() {
    // The backend is asked once and its answer kept, so support that changes later goes unnoticed.
    if (!deviceSupportsHaptics_)
        deviceSupportsHaptics_ = dependencies_.backend->supportsHaptics();
    return *deviceSupportsHaptics_;
}

bool HapticEngine::canPlayHaptics() {
    // Apart from device support, the conditions are read afresh at each call, so a changed
    // setting, power state or application state counts from the next haptic on. Preparing is gated
    // too: a prepare call made while the gate is closed is lost, not deferred.
    return deviceSupportsHaptics() && dependencies_.settings->hapticsEnabled() &&
           dependencies_.powerStateObserver->state().get() != PowerState::conservative &&
           dependencies_.applicationActive();
}

void HapticEngine::prepareSoftImpact() {
    if (canPlayHaptics())
        dependencies_.backend->prepareImpact(ImpactStyle::soft);
}

void HapticEngine::prepareMediumImpact() {
    if (canPlayHaptics())
        dependencies_.backend->prepareImpact(ImpactStyle::medium);
}

void HapticEngine::prepareNotification() {
    if (canPlayHaptics())
        dependencies_.backend->prepareNotification();
}

void HapticEngine::softImpactOccurred() {
    if (canPlayHaptics())
        dependencies_.backend->impactOccurred(ImpactStyle::soft, 1.0f);
}

void HapticEngine::mediumImpactOccurred() {
    if (canPlayHaptics())
        dependencies_.backend->impactOccurred(ImpactStyle::medium, std::nullopt);
}

void HapticEngine::notificationOccurred(NotificationType type) {
    if (canPlayHaptics())
        dependencies_.backend->notificationOccurred(type);
}

void HapticEngine::prepareRigidImpact() {
    if (canPlayHaptics())
        dependencies_.backend->prepareImpact(ImpactStyle::rigid);
}

void HapticEngine::rigidImpactOccurred() {
    if (canPlayHaptics())
        dependencies_.backend->impactOccurred(ImpactStyle::rigid, std::nullopt);
}

void HapticEngine::playTransient(float intensity) {
    // Intensity 0.5 gives an event of intensity 0.45 and sharpness 0. Failures on this path are
    // not logged.
    play(TransientEvent{0.9f * intensity, 0.0f}, false);
}

void HapticEngine::playTypingTransient(float intensity) {
    // The random part lies from 0.2 up to 0.4, so repeated taps differ slightly. At intensity 0.5
    // the event has intensity 0.45 and sharpness between 0.25 and 0.45.
    const auto spread = static_cast<float>(0.2 + 0.2 * QRandomGenerator::global()->generateDouble());
    play(TransientEvent{0.9f * intensity, 0.1f * intensity + spread}, true);
}

void HapticEngine::play(TransientEvent event, bool logFailures) {
    // The gate is checked before any work is handed over; a tap already on its way to a worker is
    // not checked again.
    if (!canPlayHaptics())
        return;
    // A caller's intensity of 2 would become 1.8 after scaling and is cut to 1 here.
    event = clamped(event);
    if (!transients_->asyncDisabled()) {
        Platform::spawn(Transients::playOnWorker(transients_, event, logFailures));
        return;
    }
    try {
        // On this path the caller waits until the engine has started and taken the event,
        // including the engine's creation on the first play.
        transients_->playNow(event);
    } catch (const std::exception &e) {
        if (logFailures)
            log_.info(QStringLiteral("Failed to start haptic engine"), e);
    }
}

std::shared_ptr<Platform::Haptics::HapticEngineType>
makeHapticEngine(Platform::Container &container, std::shared_ptr<PowerStateObserver> powerStateObserver,
                 std::shared_ptr<Platform::Haptics::HapticsBackend> backend) {
    const auto flags = container.resolve(Flagpole::remoteFeatureFlagManagerKey);
    HapticEngine::Dependencies dependencies;
    // A given backend replaces the Linux one. The log and the activity check are left unset, so
    // the constructor fills in its defaults.
    dependencies.backend =
        backend ? std::move(backend) : std::make_shared<Platform::Haptics::LinuxHapticsBackend>();
    dependencies.powerStateObserver = std::move(powerStateObserver);
    dependencies.settings = container.resolve(Settings::settingsKey);
    dependencies.asyncEngineDisabled = [flags] {
        return flags->boolFor(Flagpole::RemoteFeatureFlagKey::disableAsyncHapticEngine);
    };
    return std::make_shared<HapticEngine>(std::move(dependencies));
}

} // namespace Vantrel
