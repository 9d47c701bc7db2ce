#pragma once
// The voice button's three states: which one the voice panel's state shows, how each looks, and
// what a tap does in each. Any thread.
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace Vantrel::VoiceButton {
Q_NAMESPACE
QML_NAMED_ELEMENT(VoiceButton)

enum class State { normal, recording, processing };
Q_ENUM_NS(State)

// The voice panel's states.
enum class PanelState {
    listening,
    done,
    retryableError,
    error,
    settingsError,
    idle,
    transcribing,
    noInternet
};

State stateFor(PanelState panel);

enum class Icon { waveform, stopCircle, pencil };
Q_ENUM_NS(Icon)

struct Look {
    Icon icon = Icon::waveform;
    // Otherwise the button takes its container's tint (the accent) whatever its base tint is.
    bool baseTint = true;
    bool busy = false;
    bool operator==(const Look &) const = default;
};
Look lookFor(State state);

// A tap while converting asks first, since cancelling then loses the recording.
enum class TapAction { beginVoiceInput, finishVoiceInput, confirmCancel };
TapAction tapAction(State state);

} // namespace Vantrel::VoiceButton

Q_DECLARE_METATYPE(Vantrel::VoiceButton::PanelState)
Q_DECLARE_METATYPE(Vantrel::VoiceButton::Look)
Q_DECLARE_METATYPE(Vantrel::VoiceButton::TapAction)
