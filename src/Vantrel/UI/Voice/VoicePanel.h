#pragma once
// The voice-input panel as the composer's host sees it: it reports its states (a finished
// transcript with the done state), is told to finish listening, and says when it closed itself. The
// panel itself and its engine come separately; the host shows whatever a factory makes. Main thread.
#include "Vantrel/UI/MessageInput/VoiceButton.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace Vantrel {

class VoicePanel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the voice input")

public:
    using QObject::QObject;
    virtual void finishListening() = 0;
    // The host takes the panel away, whichever road led there; a panel still recording or
    // converting stops its dictation here rather than when it is deleted, later.
    virtual void dismiss() {}

signals:
    // transcript: the text of done, empty for the other states.
    void stateChanged(Vantrel::VoiceButton::PanelState state, const QString &transcript);
    // The panel cancelled itself (after handing over a transcript, or on an error it cannot retry).
    void closed();
};

// errorOnly: the app's banner reports the recording and the panel shows only its alerts.
using VoicePanelFactory = std::function<std::unique_ptr<VoicePanel>(bool errorOnly, double preferredHeight)>;

} // namespace Vantrel
