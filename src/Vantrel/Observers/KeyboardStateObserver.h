#pragma once
// The writing direction of the keyboard the user has chosen, so that the composer can switch to
// right-to-left input. Nothing is read at start: the first direction comes with the first change of
// the input mode, and every change publishes (the composer drops repeats). The remote switch
// disableKeyboardRTLDetection, read once at start(), turns the observer off. Main thread.
#include "Flagpole/FeatureFlagRegistrations.h"
#include "Platform/Container/Container.h"
#include "Platform/Device/InputModeSource.h"
#include "Platform/Reactive/Published.h"

#include <memory>

namespace Vantrel {

enum class LanguageDirection { unknown, leftToRight, rightToLeft, topToBottom, bottomToTop };

struct KeyboardState {
    LanguageDirection languageDirection = LanguageDirection::unknown;
    bool operator==(const KeyboardState &) const = default;
};

// The character direction of a language: its text direction.
LanguageDirection languageDirectionFor(const QLocale &language);

class KeyboardStateObserver {
public:
    KeyboardStateObserver(std::shared_ptr<Flagpole::RemoteFeatureFlagManager> remoteFeatureFlagManager,
                          std::shared_ptr<Platform::Device::InputModeSource> inputModes);

    const Platform::Published<KeyboardState> &state() const { return state_; }

    // Follows the input mode unless the remote switch says no. Called once, by the registration.
    void start();
    // Publishes the current input mode's direction; nothing when the mode has no language.
    void update();

private:
    std::shared_ptr<Flagpole::RemoteFeatureFlagManager> remoteFeatureFlagManager_;
    std::shared_ptr<Platform::Device::InputModeSource> inputModes_;
    Platform::Published<KeyboardState> state_;
    Platform::SubscriptionBag bag_;
};

inline constexpr Platform::Key<KeyboardStateObserver> keyboardStateObserverKey{"keyboardStateObserver"};

} // namespace Vantrel
