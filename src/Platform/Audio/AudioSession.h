#pragma once
// The device's shared audio session as the recorder switches it: a category (recording or ambient
// use) and whether the session is active. Each step may fail on its own. Main thread.
#include "Platform/Async/Error.h"

#include <vector>

namespace Platform::Audio {

class AudioSessionError : public Error {
public:
    using Error::Error;
};

class AudioSession {
public:
    enum class Category { playAndRecord, ambient };

    virtual ~AudioSession() = default;
    // Throws AudioSessionError.
    virtual void setCategory(Category category) = 0;
    // notifyOthers: tell other audio apps that this one has let go. Throws AudioSessionError.
    virtual void setActive(bool active, bool notifyOthers = false) = 0;
};

// The desktop shares its sound server without sessions: nothing to switch, so it only logs.
class LinuxAudioSession final : public AudioSession {
public:
    void setCategory(Category category) override;
    void setActive(bool active, bool notifyOthers) override;
};

// Records every step; a step named in failing throws instead.
class FakeAudioSession final : public AudioSession {
public:
    enum class Step { playAndRecord, ambient, activate, deactivate, deactivateNotifyingOthers };

    void setCategory(Category category) override {
        perform(category == Category::playAndRecord ? Step::playAndRecord : Step::ambient);
    }
    void setActive(bool active, bool notifyOthers) override {
        perform(active ? Step::activate : notifyOthers ? Step::deactivateNotifyingOthers : Step::deactivate);
    }

    std::vector<Step> steps;
    std::vector<Step> failing;

private:
    void perform(Step step) {
        for (const Step failure : failing) {
            if (failure == step)
                throw AudioSessionError("the audio session refused the change");
        }
        steps.push_back(step);
    }
};

} // namespace Platform::Audio
