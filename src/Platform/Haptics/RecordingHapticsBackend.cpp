/*
 * A haptics backend without hardware that writes down what it is asked to do and fails or stalls
 * on demand. Generator calls, engine starts and plays, and engine creation all append to one call
 * list, guarded with the other state by the backend's mutex. Engines point back to the backend
 * weakly and report into it, so both may be used from several threads.
 */
#include "Platform/Haptics/RecordingHapticsBackend.h"

#include "Platform/Async/MainThread.h"

namespace Platform::Haptics {

namespace {
// These names become part of the recorded call texts, so changing one changes what calls()
// returns.
QString name(ImpactStyle style) {
    switch (style) {
    case ImpactStyle::soft:
        return QStringLiteral("soft");
    case ImpactStyle::rigid:
        return QStringLiteral("rigid");
    case ImpactStyle::medium:
        break;
    }
    return QStringLiteral("medium");
}

QString name(NotificationType type) {
    switch (type) {
    case NotificationType::success:
        return QStringLiteral("success");
    case NotificationType::warning:
        return QStringLiteral("warning");
    case NotificationType::error:
        break;
    }
    return QStringLiteral("error");
}
} // namespace

// Does nothing on start and play once the backend is gone, instead of keeping it alive.
class RecordingHapticsBackend::Engine final : public HapticsEngineDevice {
public:
    explicit Engine(std::weak_ptr<RecordingHapticsBackend> backend)
        : backend_(std::move(backend)) {}

    void start() override {
        const auto backend = backend_.lock();
        if (!backend)
            return;
        // Must come before the lock: record() takes the same mutex, which is not recursive. It
        // also means that a failing start is still listed.
        backend->record(QStringLiteral("start"));
        std::lock_guard lock(backend->mutex_);
        if (backend->failures_.start)
            throw HapticsError("the engine did not start");
    }

    void play(const TransientEvent &event) override {
        const auto backend = backend_.lock();
        if (!backend)
            return;
        backend->record(QStringLiteral("play"));
        std::lock_guard lock(backend->mutex_);
        // A refused play appears in the call list but adds no transient.
        if (backend->failures_.play)
            throw HapticsError("the player did not start");
        backend->transients_.push_back(event);
        if (!Platform::isMainThread())
            ++backend->transientsOffMainThread_;
    }

    void setResetHandler(std::function<void()> handler) override {
        std::lock_guard lock(mutex_);
        resetHandler_ = std::move(handler);
    }

    // Copies the handler under the lock and runs it after the lock is released, so that the
    // handler can call setResetHandler() on this engine without a deadlock.
    void reset() {
        std::function<void()> handler;
        {
            std::lock_guard lock(mutex_);
            handler = resetHandler_;
        }
        if (handler)
            handler();
    }

private:
    std::weak_ptr<RecordingHapticsBackend> backend_;
    // Guards resetHandler_ alone; the shared records are under the backend's own mutex.
    std::mutex mutex_;
    std::function<void()> resetHandler_;
};

void RecordingHapticsBackend::setSupportsHaptics(bool supported) {
    std::lock_guard lock(mutex_);
    supported_ = supported;
}

void RecordingHapticsBackend::setFailures(Failures failures) {
    std::lock_guard lock(mutex_);
    failures_ = failures;
}

// From here on makeEngine() blocks its caller until releaseEngineCreation(), so the release has to
// come from another thread.
void RecordingHapticsBackend::holdEngineCreation() {
    std::lock_guard lock(mutex_);
    held_ = true;
}

void RecordingHapticsBackend::releaseEngineCreation() {
    {
        std::lock_guard lock(mutex_);
        held_ = false;
    }
    // Wakes all waiting callers, since several threads may be held at once.
    released_.notify_all();
}

// Reaches the engine made last, and does nothing when none was made or its owners have let it go.
// The lock is released first because the handler may call back into the backend.
void RecordingHapticsBackend::resetEngine() {
    std::shared_ptr<Engine> engine;
    {
        std::lock_guard lock(mutex_);
        engine = newestEngine_.lock();
    }
    if (engine)
        engine->reset();
}

QStringList RecordingHapticsBackend::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<TransientEvent> RecordingHapticsBackend::transients() const {
    std::lock_guard lock(mutex_);
    return transients_;
}

int RecordingHapticsBackend::transientsOffMainThread() const {
    std::lock_guard lock(mutex_);
    return transientsOffMainThread_;
}

int RecordingHapticsBackend::engineCreationsBegun() const {
    std::lock_guard lock(mutex_);
    return creationsBegun_;
}

// Empties the records, but keeps the count of creations begun and the settings for support,
// failures and holding.
void RecordingHapticsBackend::clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
    transients_.clear();
    transientsOffMainThread_ = 0;
}

bool RecordingHapticsBackend::supportsHaptics() const {
    std::lock_guard lock(mutex_);
    return supported_;
}

void RecordingHapticsBackend::prepareImpact(ImpactStyle style) {
    record(QStringLiteral("prepareImpact ") + name(style));
}

void RecordingHapticsBackend::impactOccurred(ImpactStyle style, std::optional<float> intensity) {
    QString call = QStringLiteral("impact ") + name(style);
    // With an intensity of 0.5 the text is "impact soft 0.5"; without one it ends at the style.
    if (intensity)
        call += QLatin1Char(' ') + QString::number(*intensity);
    record(call);
}

void RecordingHapticsBackend::prepareNotification() {
    record(QStringLiteral("prepareNotification"));
}

void RecordingHapticsBackend::notificationOccurred(NotificationType type) {
    record(QStringLiteral("notification ") + name(type));
}

// The call and the count are noted before the wait, so that another thread can see that a creation
// has begun while it is held. The list is written directly because record() would lock the mutex
// again.
std::shared_ptr<HapticsEngineDevice> RecordingHapticsBackend::makeEngine() {
    std::unique_lock lock(mutex_);
    calls_ << QStringLiteral("makeEngine");
    ++creationsBegun_;
    // The wait gives up the mutex while it blocks, which lets the other methods, the release among
    // them, go on.
    released_.wait(lock, [this] { return !held_; });
    // Checked after the wait, so failures set during the hold still decide the outcome.
    if (failures_.engineCreation)
        throw HapticsError("the hardware refused an engine");
    // Needs the backend to be owned by a shared_ptr; otherwise the weak pointer is empty and the
    // engine records nothing.
    auto engine = std::make_shared<Engine>(weak_from_this());
    newestEngine_ = engine;
    return engine;
}

void RecordingHapticsBackend::record(QString call) {
    std::lock_guard lock(mutex_);
    calls_ << std::move(call);
}

} // namespace Platform::Haptics
