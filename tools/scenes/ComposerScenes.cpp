/*
 * Makes composer models that run without the app around them. Each call returns a new model with
 * this object as its parent, given a silent haptic engine and an analytics function that drops its
 * events. Texts are set after construction, through the models' own setters.
 */
#include "ComposerScenes.h"

#include "Platform/Reactive/Published.h"

namespace {

void ignore(const Analytics::AnalyticsEvent &, const std::optional<Analytics::AnalyticsProperties> &) {}

std::shared_ptr<Platform::Haptics::HapticEngineType> silent() {
    return std::make_shared<Platform::Haptics::SilentHapticEngine>();
}

} // namespace

Vantrel::ComposerLogic *ComposerScenes::composer(const QString &text, bool rightToLeftKeyboard) {
    // The model reads the keyboard's direction once on subscribing; the scene never changes it.
    const Platform::Published<Vantrel::KeyboardState> keyboard(
        {rightToLeftKeyboard ? Vantrel::LanguageDirection::rightToLeft
                             : Vantrel::LanguageDirection::leftToRight});
    auto *logic = new Vantrel::ComposerLogic({silent(), ignore, keyboard.publisher(), nullptr}, this);
    logic->setText(text);
    return logic;
}

Vantrel::NewChatSlideModel *ComposerScenes::slide() {
    return new Vantrel::NewChatSlideModel({silent(), ignore, {}, [] {}}, this);
}

Vantrel::SuggestionStripModel *ComposerScenes::suggestions(const QStringList &texts) {
    auto *strip = new Vantrel::SuggestionStripModel({silent(), ignore}, this);
    strip->setSuggestions(texts);
    return strip;
}
