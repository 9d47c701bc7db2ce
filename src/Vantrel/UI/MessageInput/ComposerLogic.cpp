/*
 * Holds the composer's inputs and turns each change of them into signals for the view. A setter
 * stores its value and runs update(), which settles the little state that cannot be derived and
 * then emits changed() and linesChanged(); the getters work out the rest from ComposerRules when
 * the view reads them. User intents go the other way: they are checked against the same rules and
 * leave as request signals, and the owner acts on them.
 */
#include "Vantrel/UI/MessageInput/ComposerLogic.h"

#include "TVKMarkdown/TextDirection.h"

#include <QAccessible>

namespace Vantrel {

ComposerLogic::ComposerLogic(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , dependencies_(std::move(dependencies))
    , screenReaderRunning_(QAccessible::isActive()) {
    if (dependencies_.keyboard)
        keyboardSubscription_ = dependencies_.keyboard
                                    ->map([](const KeyboardState &state) {
                                        return state.languageDirection == LanguageDirection::rightToLeft;
                                    })
                                    .removeDuplicates()
                                    .subscribe(this, [this](const bool &rightToLeft) {
                                        assign(rightToLeftKeyboard_, rightToLeft);
                                    });
    if (const auto &reader = dependencies_.screenReader) {
        // Replaces the reading taken from QAccessible above. The field is written directly, as the
        // update() at the end of the constructor covers it.
        screenReaderRunning_ = reader->isRunning();
        connect(reader.get(), &Platform::Session::ScreenReader::runningChanged, this,
                [this] { setScreenReaderRunning(dependencies_.screenReader->isRunning()); });
    }
    // Settles the first look and placeholder opacity: with no text and no focus, the deselected
    // look at 0.8.
    update();
}

ComposerLogic::~ComposerLogic() = default;

// The field must be written before update(), which reads it. An equal value stops here, so a view
// that writes back what it has just read sets off no further signals.
template <typename T>
void ComposerLogic::assign(T &field, T value) {
    if (field == value)
        return;
    field = std::move(value);
    update();
}

// Does not go through assign(), as a new text also readies the haptic engine for the impact in
// send() and has its own signal. That signal comes last, when the derived state already fits the
// new text.
void ComposerLogic::setText(const QString &text) {
    if (text_ == text)
        return;
    text_ = text;
    dependencies_.haptics->prepareSoftImpact();
    update();
    emit textChanged();
}

void ComposerLogic::setLoading(bool loading) {
    assign(loading_, loading);
}
void ComposerLogic::setVoiceInputEnabled(bool enabled) {
    assign(voiceInputEnabled_, enabled);
}
void ComposerLogic::setVoiceButtonState(VoiceButton::State state) {
    assign(voiceButtonState_, state);
}
void ComposerLogic::setFocused(bool focused) {
    if (focused_ == focused)
        return;
    focused_ = focused;
    // The one caller that passes true: a look can animate only when a change of focus brought it
    // about.
    update(true);
}
void ComposerLogic::setReceivingExternalInput(bool receiving) {
    assign(receivingExternalInput_, receiving);
}
void ComposerLogic::setHistoryEnabled(bool enabled) {
    assign(historyEnabled_, enabled);
}
void ComposerLogic::setScreenReaderRunning(bool running) {
    assign(screenReaderRunning_, running);
}
void ComposerLogic::setVisibleLines(int lines) {
    if (visibleLines_ == lines)
        return;
    visibleLines_ = lines;
    emit linesChanged();
}
void ComposerLogic::setHasTrailingItem(bool has) {
    // Setting true while the text can be sent does not last: update() puts it back to false within
    // the same call.
    assign(hasTrailingItem_, has);
}

bool ComposerLogic::sendEnabled() const {
    return ComposerRules::sendEnabled(text_, loading_);
}

bool ComposerLogic::voiceButtonShown() const {
    return ComposerRules::voiceButtonShown(text_, loading_, voiceInputEnabled_);
}

bool ComposerLogic::fullScreenButtonShown() const {
    return ComposerRules::fullScreenButtonShown(text_, loading_, visibleLines_);
}

bool ComposerLogic::progressShown() const {
    return ComposerRules::progressShown(loading_, screenReaderRunning_);
}

ComposerRules::Look ComposerLogic::look() const {
    return ComposerRules::look(focused_, receivingExternalInput_, text_, historyEnabled_);
}

// Every change of an input comes here once: the trailing slot's rule, the placeholder's opacity
// (kept by the one look that leaves it alone) and whether the look's latest change animates are
// state of their own; the rest is derived on read.
void ComposerLogic::update(bool focusChanged) {
    // With Stop in the slot and loading over, typing "a" clears the flag. Deleting the "a" does
    // not bring it back; it stays false until it is set again.
    if (hasTrailingItem_ && ComposerRules::trailingItemResets(text_, loading_))
        hasTrailingItem_ = false;
    const ComposerRules::Look now = look();
    if (const auto opacity = now.placeholderOpacity)
        placeholderOpacity_ = *opacity;
    // Losing focus with an empty text moves to the deselected look and sets the flag. If the
    // history setting then changes, the look differs again but without a change of focus, so the
    // flag drops. An unchanged look leaves the flag alone.
    if (now != shownLook_) {
        shownLook_ = now;
        const bool animates = focusChanged && now.animates;
        if (lookAnimates_ != animates) {
            lookAnimates_ = animates;
            emit lookAnimatesChanged();
        }
    }
    emit changed();
    emit linesChanged();
}

// A send and a swallowed key give the same result, so the field inserts nothing in either case;
// Return on blank text simply does nothing.
ComposerLogic::ReturnResult ComposerLogic::returnPressed(bool composing, bool modified) {
    switch (ComposerRules::returnAction(composing, modified, sendEnabled())) {
    case ComposerRules::ReturnAction::passToEditor:
        return ReturnToEditor;
    case ComposerRules::ReturnAction::lineBreak:
        return ReturnLineBreak;
    case ComposerRules::ReturnAction::send:
        send();
        return ReturnTaken;
    case ComposerRules::ReturnAction::swallow:
        break;
    }
    return ReturnTaken;
}

void ComposerLogic::send() {
    // Checked here as well, because the buttons call this directly and do not pass through
    // returnPressed(). The text is left in place for the owner to empty.
    if (!sendEnabled())
        return;
    dependencies_.haptics->softImpactOccurred();
    emit sendRequested(text_);
}

void ComposerLogic::tapVoiceButton() {
    // The button's state decides what a tap means. Only a tap that begins voice input is tracked;
    // a long press begins it without an event.
    switch (VoiceButton::tapAction(voiceButtonState_)) {
    case VoiceButton::TapAction::beginVoiceInput:
        emit beginVoiceInputRequested();
        dependencies_.track(Analytics::AnalyticsEvent::velisk(Analytics::VeliskEvent::activate),
                            std::nullopt);
        return;
    case VoiceButton::TapAction::finishVoiceInput:
        emit finishVoiceInputRequested();
        return;
    case VoiceButton::TapAction::confirmCancel:
        emit cancelConfirmationRequested();
        return;
    }
}

void ComposerLogic::longPressBegan() {
    emit beginVoiceInputRequested();
}

void ComposerLogic::longPressEnded() {
    emit finishVoiceInputRequested();
}

// The second half of a cancelling tap, which by itself only asks for the confirmation.
void ComposerLogic::confirmCancelConversion() {
    emit endVoiceInputRequested();
}

void ComposerLogic::openFullScreen() {
    emit fullScreenRequested();
}

bool ComposerLogic::startsRightToLeft() const {
    return TVKMarkdown::isRightToLeft(text_);
}

int ComposerLogic::lineCount(double height, double safeAreaInsets, double textInsets, double lineHeight) {
    return ComposerRules::visibleLines(height, safeAreaInsets, textInsets, lineHeight);
}

} // namespace Vantrel
