#pragma once
// The lower half of a conversation's screen: it feeds the composer (streaming, the trailing slot,
// voice input on or off), answers its requests (send through the view model's gate and empty it,
// voice input, a new chat), shows the voice panel where it belongs (in the keyboard's place with
// the keyboard's last height, as a popup at the voice button in a wide window, or only its alerts
// when the app's banner reports the recording) and turns the panel's states into the composer's
// text, border and voice button, hosts the suggestions strip and its fade, follows the keyboard,
// and adds these heights up into the list's bottom inset. Main thread.
#include "Platform/Reactive/Publisher.h"
#include "Platform/Reactive/Subscription.h"
#include "Styleguide/Keyboard.h"
#include "Vantrel/UI/MessageInput/ComposerLogic.h"
#include "Vantrel/UI/MessageInput/SuggestionStripModel.h"
#include "Vantrel/UI/Voice/VoicePanel.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace Vantrel {

class ComposerHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made with the messages view")
    Q_PROPERTY(Vantrel::ComposerLogic *composer READ composer CONSTANT)
    Q_PROPERTY(Vantrel::SuggestionStripModel *strip READ strip CONSTANT)
    Q_PROPERTY(bool interactive READ interactive WRITE setInteractive NOTIFY changed)
    Q_PROPERTY(bool wideWindow READ wideWindow WRITE setWideWindow NOTIFY changed)
    Q_PROPERTY(double composerHeight READ composerHeight WRITE setComposerHeight NOTIFY changed)
    Q_PROPERTY(double stripHeight READ stripHeight WRITE setStripHeight NOTIFY changed)
    Q_PROPERTY(QRectF viewRect READ viewRect NOTIFY changed)
    Q_PROPERTY(double keyboardHeight READ keyboardHeight NOTIFY changed)
    Q_PROPERTY(int keyboardAnimationMs READ keyboardAnimationMs NOTIFY changed)
    Q_PROPERTY(double bottomInset READ bottomInset NOTIFY changed)
    Q_PROPERTY(bool suggestionsShown READ suggestionsShown NOTIFY changed)
    Q_PROPERTY(bool suggestionsFaded READ suggestionsFaded NOTIFY changed)
    Q_PROPERTY(PanelMode panelMode READ panelMode NOTIFY panelChanged)
    Q_PROPERTY(Vantrel::VoicePanel *panel READ panel NOTIFY panelChanged)
    Q_PROPERTY(double panelHeight READ panelHeight NOTIFY panelChanged)

public:
    // Where the voice panel shows: nowhere, in the keyboard's place, as a popup at the voice button,
    // or only its alerts above the composer.
    enum class PanelMode { None, Docked, Popup, ErrorOnly };
    Q_ENUM(PanelMode)

    struct Dependencies {
        // The view model's gated submit.
        std::function<void(const QString &)> submit;
        std::function<void()> requestNewThread;
        // The app's banner reports a recording instead of the panel (a local flag).
        std::function<bool()> bannerVoiceUI;
        // Voice input switched off remotely; asked each time.
        std::function<bool()> voiceKillswitch;
        // Empty while no voice input is installed: the composer then offers none.
        VoicePanelFactory makePanel;
        // The keyboard's will-show and will-hide events.
        std::optional<Platform::Publisher<Styleguide::KeyboardEvent>> keyboard;
        // The keyboard came up over a focused composer: the list pins its end.
        std::function<void()> pinListToEnd;
    };

    // The docked panel's height before any keyboard was measured.
    static constexpr double defaultPanelHeight = 240;
    static constexpr QSizeF popupSize{500, 300};
    // A drag that reaches into a composer taller than this puts the keyboard away.
    static constexpr double tallComposer = 80;
    static constexpr int defaultKeyboardAnimationMs = 300;

    ComposerHost(ComposerLogic *composer, SuggestionStripModel *strip, Dependencies dependencies,
                 QObject *parent = nullptr);

    ComposerLogic *composer() const { return composer_; }
    SuggestionStripModel *strip() const { return strip_; }
    bool interactive() const { return interactive_; }
    void setInteractive(bool interactive);
    bool wideWindow() const { return wideWindow_; }
    void setWideWindow(bool wide);
    double composerHeight() const { return composerHeight_; }
    void setComposerHeight(double height);
    double stripHeight() const { return stripHeight_; }
    void setStripHeight(double height);
    // The view in the coordinates of the keyboard's frame.
    QRectF viewRect() const { return viewRect_; }
    void setViewRect(const QRectF &rect);
    Q_INVOKABLE void placeView(double x, double y, double width, double height) {
        setViewRect(QRectF(x, y, width, height));
    }

    double keyboardHeight() const { return keyboardHeight_; }
    int keyboardAnimationMs() const { return keyboardAnimationMs_; }
    // Strip (while there are suggestions), composer (not in a preview) and keyboard.
    double bottomInset() const;
    bool suggestionsShown() const { return !suggestions_.isEmpty(); }
    bool suggestionsFaded() const { return suggestionsFaded_; }
    PanelMode panelMode() const { return panelMode_; }
    VoicePanel *panel() const { return panel_.get(); }
    double panelHeight() const {
        return panelMode_ == PanelMode::Popup ? popupSize.height() : preferredPanelHeight_;
    }

    // From the conversation's view model.
    void setStreaming(bool streaming);
    void setSuggestions(const QStringList &suggestions);
    // From the list's controller: Stop or Continue stands in the send button's place.
    void setHasTrailingItem(bool has) { composer_->setHasTrailingItem(has); }

    Q_INVOKABLE void beginVoiceInput();
    Q_INVOKABLE void finishVoiceInput();
    // Also when the panel closes itself.
    Q_INVOKABLE void closeVoiceInput();
    // The user's drag on the list reached the point (in the composer's coordinates).
    Q_INVOKABLE void listDraggedTo(QPointF pointInComposer);

signals:
    void changed();
    void panelChanged();
    // The composer's whole text, ready to be overwritten by typing.
    void selectAllRequested();
    void keyboardDismissRequested();

private:
    void send(const QString &text);
    void keyboardEvent(const Styleguide::KeyboardEvent &event);
    void panelState(VoiceButton::PanelState state, const QString &transcript);
    void updateStrip();
    void updateVoiceInputEnabled();
    void emitIfInsetChanged(double before);

    QPointer<ComposerLogic> composer_;
    QPointer<SuggestionStripModel> strip_;
    Dependencies dependencies_;
    bool interactive_ = true;
    bool wideWindow_ = false;
    double composerHeight_ = 0;
    double stripHeight_ = 0;
    QRectF viewRect_;
    double keyboardHeight_ = 0;
    int keyboardAnimationMs_ = defaultKeyboardAnimationMs;
    double preferredPanelHeight_ = defaultPanelHeight;
    QStringList suggestions_;
    bool suggestionsFaded_ = false;
    PanelMode panelMode_ = PanelMode::None;
    std::unique_ptr<VoicePanel, void (*)(VoicePanel *)> panel_{nullptr,
                                                               [](VoicePanel *p) { p->deleteLater(); }};
    Platform::Subscription keyboardSubscription_;
};

} // namespace Vantrel
