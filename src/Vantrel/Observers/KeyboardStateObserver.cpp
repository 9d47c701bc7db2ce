/*
 * Turns input-mode signals into a published writing direction: start() subscribes, and each signal
 * runs update(), which asks the source for the current language, since the signal itself carries
 * none.
 */
#include "Vantrel/Observers/KeyboardStateObserver.h"

#include "Platform/Async/MainThread.h"

namespace Vantrel {

LanguageDirection languageDirectionFor(const QLocale &language) {
    switch (language.textDirection()) {
    case Qt::LeftToRight:
        return LanguageDirection::leftToRight;
    case Qt::RightToLeft:
        return LanguageDirection::rightToLeft;
    case Qt::LayoutDirectionAuto:
        break;
    }
    return LanguageDirection::unknown;
}

KeyboardStateObserver::KeyboardStateObserver(
    std::shared_ptr<Flagpole::RemoteFeatureFlagManager> remoteFeatureFlagManager,
    std::shared_ptr<Platform::Device::InputModeSource> inputModes)
    : remoteFeatureFlagManager_(std::move(remoteFeatureFlagManager))
    , inputModes_(std::move(inputModes)) {}

void KeyboardStateObserver::start() {
    Platform::assertMainThread("KeyboardStateObserver::start");
    // A filled bag means the observer already follows the source. When the switch is on, the bag
    // stays empty, so a later call would read the switch again.
    if (!bag_.isEmpty() ||
        remoteFeatureFlagManager_->boolFor(Flagpole::RemoteFeatureFlagKey::disableKeyboardRTLDetection))
        return;
    // Held by the observer's bag and served only while it lives.
    bag_ += inputModes_->changes().subscribeSink([this](const std::monostate &) { update(); });
}

void KeyboardStateObserver::update() {
    const std::optional<QLocale> language = inputModes_->currentLanguage();
    // Without a language the last published direction stands; it does not fall back to unknown.
    if (!language)
        return;
    state_.set(KeyboardState{languageDirectionFor(*language)});
}

} // namespace Vantrel
