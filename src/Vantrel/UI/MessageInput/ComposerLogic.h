#pragma once
// The composer's model: the one text that the field and the full-screen editor share, the owner's
// inputs (loading, voice input on, the voice button's state, a trailing item such as Stop), what the
// field shows (from ComposerRules) and every user intent as a signal. Every send path (Return, the
// send button, the full-screen editor's send) ends in sendRequested(text) with the text as typed;
// the owner submits it through its gated submit and empties the text. The writing direction of the
// keyboard follows the keyboard observer, without repeats. Main thread.
#include "Platform/Haptics/HapticEngineType.h"
#include "Platform/Reactive/Publisher.h"
#include "Platform/Reactive/Subscription.h"
#include "Platform/Session/ScreenReader.h"
#include "Vantrel/Observers/KeyboardStateObserver.h"
#include "Vantrel/UI/MessageInput/ComposerRules.h"
#include "Vantrel/UI/MessageInput/NewChatSlide.h"
#include "Vantrel/UI/MessageInput/VoiceButton.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace Vantrel {

class ComposerLogic : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made with the message list")
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool loading READ loading WRITE setLoading NOTIFY changed)
    Q_PROPERTY(bool voiceInputEnabled READ voiceInputEnabled WRITE setVoiceInputEnabled NOTIFY changed)
    Q_PROPERTY(
        VoiceButton::State voiceButtonState READ voiceButtonState WRITE setVoiceButtonState NOTIFY changed)
    Q_PROPERTY(bool focused READ focused WRITE setFocused NOTIFY changed)
    Q_PROPERTY(bool receivingExternalInput READ receivingExternalInput WRITE setReceivingExternalInput NOTIFY
                   changed)
    Q_PROPERTY(bool historyEnabled READ historyEnabled WRITE setHistoryEnabled NOTIFY changed)
    Q_PROPERTY(bool screenReaderRunning READ screenReaderRunning WRITE setScreenReaderRunning NOTIFY changed)
    // The view writes the field's lines from its layout: they, and the button that follows them,
    // have a signal of their own. Through changed() a new height would run again every binding of
    // the view, among them the one whose change of layout gave that height (a binding loop).
    Q_PROPERTY(int visibleLines READ visibleLines WRITE setVisibleLines NOTIFY linesChanged)
    Q_PROPERTY(bool hasTrailingItem READ hasTrailingItem WRITE setHasTrailingItem NOTIFY changed)
    Q_PROPERTY(bool rightToLeftKeyboard READ rightToLeftKeyboard NOTIFY changed)

    Q_PROPERTY(bool hasText READ hasText NOTIFY changed)
    Q_PROPERTY(bool sendEnabled READ sendEnabled NOTIFY changed)
    Q_PROPERTY(bool voiceButtonShown READ voiceButtonShown NOTIFY changed)
    Q_PROPERTY(bool fullScreenButtonShown READ fullScreenButtonShown NOTIFY linesChanged)
    Q_PROPERTY(bool placeholderShown READ placeholderShown NOTIFY changed)
    Q_PROPERTY(bool progressShown READ progressShown NOTIFY changed)
    Q_PROPERTY(QString borderColor READ borderColor NOTIFY changed)
    Q_PROPERTY(double borderWidth READ borderWidth NOTIFY changed)
    Q_PROPERTY(QString backgroundColor READ backgroundColor NOTIFY changed)
    Q_PROPERTY(double placeholderOpacity READ placeholderOpacity NOTIFY changed)
    Q_PROPERTY(bool lookAnimates READ lookAnimates NOTIFY lookAnimatesChanged)
    Q_PROPERTY(QString textColor READ textColor NOTIFY changed)
    Q_PROPERTY(QString voiceTint READ voiceTint NOTIFY changed)
    Q_PROPERTY(Vantrel::VoiceButton::Icon voiceIcon READ voiceIcon NOTIFY changed)
    Q_PROPERTY(bool voiceUsesBaseTint READ voiceUsesBaseTint NOTIFY changed)
    Q_PROPERTY(bool voiceBusy READ voiceBusy NOTIFY changed)

public:
    struct Dependencies {
        std::shared_ptr<Platform::Haptics::HapticEngineType> haptics;
        // Where its events go.
        NewChatSlide::Tracker track;
        // The keyboard observer's state; without one the keyboard counts as left to right.
        std::optional<Platform::Publisher<KeyboardState>> keyboard;
        // The screen reader, whose starts and stops the composer follows; without one, whether a
        // reader runs is read once, when the composer is made.
        std::shared_ptr<Platform::Session::ScreenReader> screenReader;
    };

    explicit ComposerLogic(Dependencies dependencies, QObject *parent = nullptr);
    ~ComposerLogic() override;

    QString text() const { return text_; }
    // Also from the full-screen editor: each edit there lands here at once.
    void setText(const QString &text);
    bool loading() const { return loading_; }
    void setLoading(bool loading);
    bool voiceInputEnabled() const { return voiceInputEnabled_; }
    void setVoiceInputEnabled(bool enabled);
    VoiceButton::State voiceButtonState() const { return voiceButtonState_; }
    void setVoiceButtonState(VoiceButton::State state);
    bool focused() const { return focused_; }
    void setFocused(bool focused);
    bool receivingExternalInput() const { return receivingExternalInput_; }
    void setReceivingExternalInput(bool receiving);
    bool historyEnabled() const { return historyEnabled_; }
    void setHistoryEnabled(bool enabled);
    bool screenReaderRunning() const { return screenReaderRunning_; }
    void setScreenReaderRunning(bool running);
    int visibleLines() const { return visibleLines_; }
    void setVisibleLines(int lines);
    // Whether the owner's item (Stop) stands where the send button goes. It gives way to the send
    // button whenever sending is possible.
    bool hasTrailingItem() const { return hasTrailingItem_; }
    void setHasTrailingItem(bool has);
    bool rightToLeftKeyboard() const { return rightToLeftKeyboard_; }

    // Something to send (not only white space).
    bool hasText() const { return ComposerRules::hasText(text_); }
    bool sendEnabled() const;
    bool voiceButtonShown() const;
    bool fullScreenButtonShown() const;
    bool placeholderShown() const { return ComposerRules::placeholderShown(text_); }
    bool progressShown() const;
    QString borderColor() const { return look().border; }
    double borderWidth() const { return look().borderWidth; }
    QString backgroundColor() const { return look().background; }
    double placeholderOpacity() const { return placeholderOpacity_; }
    // Whether the field's latest change of look animates: only the end of editing does, into the
    // deselected look; a change of the history setting shows at once. Its signal comes before
    // changed(), so that a view's animation is switched before the colours move.
    bool lookAnimates() const { return lookAnimates_; }
    QString textColor() const { return ComposerRules::palette(historyEnabled_).text; }
    QString voiceTint() const { return ComposerRules::palette(historyEnabled_).voiceTint; }
    VoiceButton::Icon voiceIcon() const { return VoiceButton::lookFor(voiceButtonState_).icon; }
    bool voiceUsesBaseTint() const { return VoiceButton::lookFor(voiceButtonState_).baseTint; }
    bool voiceBusy() const { return VoiceButton::lookFor(voiceButtonState_).busy; }

    // What the field does with Return from a hardware keyboard after the model has acted on it: the
    // key left to the editor (the input method's word), a line break to insert, or nothing more (a
    // send, or nothing at all when sending is not possible).
    enum ReturnResult { ReturnToEditor, ReturnLineBreak, ReturnTaken };
    Q_ENUM(ReturnResult)
    Q_INVOKABLE ReturnResult returnPressed(bool composing, bool modified);
    // The send button, and the full-screen editor's.
    Q_INVOKABLE void send();
    Q_INVOKABLE void tapVoiceButton();
    // A 0.7 s press: begins on the press, finishes on the lift, whatever the state.
    Q_INVOKABLE void longPressBegan();
    Q_INVOKABLE void longPressEnded();
    // "Yes" in the alert that asks whether to give up a conversion under way.
    Q_INVOKABLE void confirmCancelConversion();
    Q_INVOKABLE void openFullScreen();
    // Whether the text's first strong character writes right to left: the full-screen editor opens
    // in that direction.
    Q_INVOKABLE bool startsRightToLeft() const;
    Q_INVOKABLE static int lineCount(double height, double safeAreaInsets, double textInsets,
                                     double lineHeight);

signals:
    // Every change of anything the view reads but the lines; the text has its own signal too, so
    // that an editor copies the text back only when the text changed.
    void changed();
    // The lines changed; also with every changed(), as the full-screen button follows the text too.
    void linesChanged();
    void lookAnimatesChanged();
    void textChanged();
    void sendRequested(const QString &text);
    void fullScreenRequested();
    void beginVoiceInputRequested();
    void finishVoiceInputRequested();
    void endVoiceInputRequested();
    // Ask "Are you sure?" before giving up the recording being converted.
    void cancelConfirmationRequested();

private:
    ComposerRules::Look look() const;
    void update(bool focusChanged = false);
    template <typename T>
    void assign(T &field, T value);

    Dependencies dependencies_;
    QString text_;
    bool loading_ = false;
    bool voiceInputEnabled_ = true;
    VoiceButton::State voiceButtonState_ = VoiceButton::State::normal;
    bool focused_ = false;
    bool receivingExternalInput_ = false;
    bool historyEnabled_ = true;
    bool screenReaderRunning_ = false;
    int visibleLines_ = 0;
    bool hasTrailingItem_ = false;
    bool rightToLeftKeyboard_ = false;
    double placeholderOpacity_ = 0.8;
    ComposerRules::Look shownLook_;
    bool lookAnimates_ = false;
    Platform::Subscription keyboardSubscription_;
};

} // namespace Vantrel
