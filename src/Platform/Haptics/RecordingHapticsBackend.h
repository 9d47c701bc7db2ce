#pragma once
// A haptics backend for tests: it claims support (unless told otherwise), records every call in
// order and can be told to fail, to hold an engine's creation until released, or to reset its
// engine. Thread-safe, as the engine is driven from worker threads.
#include "Platform/Haptics/HapticsBackend.h"

#include <QStringList>

#include <condition_variable>
#include <mutex>
#include <vector>

namespace Platform::Haptics {

class RecordingHapticsBackend final : public HapticsBackend,
                                      public std::enable_shared_from_this<RecordingHapticsBackend> {
public:
    struct Failures {
        bool engineCreation = false;
        bool start = false;
        bool play = false;
    };

    void setSupportsHaptics(bool supported);
    void setFailures(Failures failures);
    // makeEngine() waits until releaseEngineCreation().
    void holdEngineCreation();
    void releaseEngineCreation();
    // Runs the reset handler of the newest engine on the calling thread, as the system does after a
    // reset.
    void resetEngine();

    // Every call as text: "prepareImpact soft", "impact soft 1", "impact medium" (no intensity),
    // "impact rigid", "prepareNotification", "notification success", "makeEngine", "start", "play".
    QStringList calls() const;
    std::vector<TransientEvent> transients() const;
    // Of those, the ones played off the application's main thread.
    int transientsOffMainThread() const;
    // Calls of makeEngine() that have begun, also those still held.
    int engineCreationsBegun() const;
    void clear();

    bool supportsHaptics() const override;
    void prepareImpact(ImpactStyle style) override;
    void impactOccurred(ImpactStyle style, std::optional<float> intensity) override;
    void prepareNotification() override;
    void notificationOccurred(NotificationType type) override;
    std::shared_ptr<HapticsEngineDevice> makeEngine() override;

private:
    class Engine;
    void record(QString call);

    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool supported_ = true;
    bool held_ = false;
    Failures failures_;
    QStringList calls_;
    std::vector<TransientEvent> transients_;
    int transientsOffMainThread_ = 0;
    int creationsBegun_ = 0;
    std::weak_ptr<Engine> newestEngine_;
};

} // namespace Platform::Haptics
