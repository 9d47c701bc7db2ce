/*
 * Sits between the composer, the suggestions strip, the keyboard and the voice panel, and turns
 * their signals into composer state, submits and one bottom inset. Setters that affect the inset
 * measure it first, change their field, then emit changed if the sum moved. A voice session runs
 * from beginVoiceInput through panelState to closeVoiceInput, with panel_ marking it as open.
 * composer and strip must not be null, since the constructor already uses both.
 */
#include "Vantrel/UI/MessageList/ComposerHost.h"

#include <cmath>

namespace Vantrel {

ComposerHost::ComposerHost(ComposerLogic *composer, SuggestionStripModel *strip, Dependencies dependencies,
                           QObject *parent)
    : QObject(parent)
    , composer_(composer)
    , strip_(strip)
    , dependencies_(std::move(dependencies)) {
    connect(composer_, &ComposerLogic::sendRequested, this, &ComposerHost::send);
    connect(composer_, &ComposerLogic::beginVoiceInputRequested, this, &ComposerHost::beginVoiceInput);
    connect(composer_, &ComposerLogic::finishVoiceInputRequested, this, &ComposerHost::finishVoiceInput);
    connect(composer_, &ComposerLogic::endVoiceInputRequested, this, &ComposerHost::closeVoiceInput);
    connect(composer_, &ComposerLogic::textChanged, this, [this] {
        if (suggestions_.isEmpty())
            return;
        const bool faded = !composer_->text().isEmpty();
        // Only the step between empty and not empty matters; typing further characters emits
        // nothing.
        if (faded != suggestionsFaded_) {
            suggestionsFaded_ = faded;
            emit changed();
        }
    });
    // A suggestion goes straight to submit, and unlike send() it leaves the composer's text alone.
    connect(strip_, &SuggestionStripModel::submitted, this, [this](const QString &text) {
        if (dependencies_.submit)
            dependencies_.submit(text);
    });
    // Closing the strip drops the host's copy only; the view model keeps its suggestions.
    connect(strip_, &SuggestionStripModel::closed, this, [this] {
        const double before = bottomInset();
        suggestions_.clear();
        emitIfInsetChanged(before);
    });
    if (dependencies_.keyboard)
        keyboardSubscription_ = dependencies_.keyboard->subscribe(
            this, [this](const Styleguide::KeyboardEvent &event) { keyboardEvent(event); });
    updateVoiceInputEnabled();
}

void ComposerHost::setInteractive(bool interactive) {
    if (interactive_ == interactive)
        return;
    const double before = bottomInset();
    interactive_ = interactive;
    updateStrip();
    emitIfInsetChanged(before);
    emit changed();
}

void ComposerHost::setWideWindow(bool wide) {
    if (wideWindow_ == wide)
        return;
    wideWindow_ = wide;
    emit changed();
}

void ComposerHost::setComposerHeight(double height) {
    if (composerHeight_ == height)
        return;
    const double before = bottomInset();
    composerHeight_ = height;
    emitIfInsetChanged(before);
}

void ComposerHost::setStripHeight(double height) {
    if (stripHeight_ == height)
        return;
    const double before = bottomInset();
    stripHeight_ = height;
    emitIfInsetChanged(before);
}

void ComposerHost::setViewRect(const QRectF &rect) {
    if (viewRect_ == rect)
        return;
    viewRect_ = rect;
    emit changed();
}

double ComposerHost::bottomInset() const {
    // A strip of 60, a composer of 50 and a keyboard of 300 add up to 410.
    return (suggestions_.isEmpty() ? 0 : stripHeight_) + (interactive_ ? composerHeight_ : 0) +
           keyboardHeight_;
}

// before must be taken from bottomInset() ahead of the change, or the two values are equal and
// nothing is emitted.
void ComposerHost::emitIfInsetChanged(double before) {
    if (bottomInset() != before)
        emit changed();
}

void ComposerHost::setStreaming(bool streaming) {
    composer_->setLoading(streaming);
}

void ComposerHost::setSuggestions(const QStringList &suggestions) {
    // Reloading the strip makes new ids and plays the entrance again, so an unchanged list must
    // stop here. After a close the host's copy is empty, and the same list then loads again.
    if (suggestions == suggestions_)
        return;
    const double before = bottomInset();
    suggestions_ = suggestions;
    updateStrip();
    emitIfInsetChanged(before);
}

void ComposerHost::updateStrip() {
    // Outside interactive mode the strip gets an empty list while suggestions_ is kept, so that
    // turning interactive on again can refill it.
    strip_->setSuggestions(interactive_ ? suggestions_ : QStringList{});
}

void ComposerHost::updateVoiceInputEnabled() {
    // A missing killswitch counts as not killed. The answer is fetched at construction and before
    // each start of voice input, so a switch flipped in between takes effect at the next attempt.
    const bool killed = dependencies_.voiceKillswitch && dependencies_.voiceKillswitch();
    composer_->setVoiceInputEnabled(bool(dependencies_.makePanel) && !killed);
}

void ComposerHost::send(const QString &text) {
    // The composer empties even when the submit fails later: a failure shows as an error row.
    if (dependencies_.submit)
        dependencies_.submit(text);
    composer_->setText(QString());
}

void ComposerHost::keyboardEvent(const Styleguide::KeyboardEvent &event) {
    if (!composer_->focused())
        return;
    // An event that does not say whose keyboard it is counts as local.
    if (!Styleguide::keyboardIsLocal(event.userInfo).value_or(true))
        return;
    const auto duration = Styleguide::keyboardAnimationDuration(event.userInfo);
    // The event gives seconds: 0.25 becomes 250 ms.
    const int ms = duration ? int(std::lround(*duration * 1000)) : defaultKeyboardAnimationMs;
    if (event.showing) {
        const auto frame = Styleguide::keyboardFrameEnd(event.userInfo);
        if (!frame)
            return;
        const QRectF overlap = frame->intersected(viewRect_);
        // Measured from the view's bottom up to the top of the overlap, so the part of the
        // keyboard below the view does not count. A view from 0 to 800 and a keyboard from 500 to
        // 900 give 300.
        const double height = overlap.isEmpty() ? 0 : viewRect_.bottom() - overlap.top();
        // Kept when the keyboard hides, so a docked panel can take the height the keyboard last
        // had.
        preferredPanelHeight_ = height;
        keyboardHeight_ = height;
    } else {
        keyboardHeight_ = 0;
    }
    keyboardAnimationMs_ = ms;
    // Emitted before the list is pinned, so that handlers already see the new inset when the end
    // is brought into view.
    emit changed();
    // The keyboard always brings the end of the conversation into view.
    if (event.showing && dependencies_.pinListToEnd)
        dependencies_.pinListToEnd();
}

void ComposerHost::beginVoiceInput() {
    updateVoiceInputEnabled();
    // An open panel makes a second start do nothing. The other test also covers an empty
    // makePanel, which updateVoiceInputEnabled has just reported as voice input off; the call
    // below relies on that.
    if (panel_ || !composer_->voiceInputEnabled())
        return;
    const bool errorOnly = dependencies_.bannerVoiceUI && dependencies_.bannerVoiceUI();
    // Only the raw pointer is taken over, so panel_ keeps its own deleter, which uses deleteLater.
    panel_.reset(dependencies_.makePanel(errorOnly, preferredPanelHeight_).release());
    if (!panel_)
        return;
    // The error-only case wins over a wide window. The mode is fixed for this panel: resizing the
    // window later does not move it.
    panelMode_ = errorOnly ? PanelMode::ErrorOnly : wideWindow_ ? PanelMode::Popup : PanelMode::Docked;
    connect(panel_.get(), &VoicePanel::stateChanged, this, &ComposerHost::panelState);
    connect(panel_.get(), &VoicePanel::closed, this, &ComposerHost::closeVoiceInput);
    emit panelChanged();
}

void ComposerHost::finishVoiceInput() {
    // The panel stays open; the transcript comes back through panelState with the state done.
    if (panel_)
        panel_->finishListening();
}

void ComposerHost::panelState(VoiceButton::PanelState state, const QString &transcript) {
    // An empty transcript leaves the composer's text as it was, while any other replaces all of
    // it. This branch does not touch the external-input flag, which closeVoiceInput clears.
    if (state == VoiceButton::PanelState::done) {
        if (!transcript.isEmpty()) {
            composer_->setText(transcript);
            // Without the panel on screen the composer may not have the focus: select only then.
            if (panelMode_ != PanelMode::ErrorOnly || composer_->focused())
                emit selectAllRequested();
        }
    } else {
        composer_->setReceivingExternalInput(state == VoiceButton::PanelState::listening ||
                                             state == VoiceButton::PanelState::transcribing);
    }
    composer_->setVoiceButtonState(VoiceButton::stateFor(state));
}

void ComposerHost::closeVoiceInput() {
    // Runs before the panel test, so the composer returns to its normal look even when no panel is
    // open.
    composer_->setReceivingExternalInput(false);
    composer_->setVoiceButtonState(VoiceButton::State::normal);
    if (!panel_)
        return;
    // Disconnected first, so that a closed signal sent during dismiss() cannot enter this method
    // again.
    panel_->disconnect(this);
    panel_->dismiss();
    // This can run inside the panel's own closed signal. The deleter's deleteLater lets that
    // emission finish before the panel is destroyed.
    panel_.reset();
    panelMode_ = PanelMode::None;
    emit panelChanged();
}

void ComposerHost::listDraggedTo(QPointF pointInComposer) {
    // Only the height of the point counts, not its horizontal position. With a composer of 120, a
    // drag reaching y = 10 dismisses the keyboard; with one of 60 no drag does.
    if (composerHeight_ > tallComposer && pointInComposer.y() >= 0 && pointInComposer.y() <= composerHeight_)
        emit keyboardDismissRequested();
}

} // namespace Vantrel
