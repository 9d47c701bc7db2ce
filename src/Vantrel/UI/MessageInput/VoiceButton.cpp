/*
 * Maps the voice panel's state to the button's state, and that to a look and a tap action. The
 * functions keep no state.
 */
#include "Vantrel/UI/MessageInput/VoiceButton.h"

namespace Vantrel::VoiceButton {

State stateFor(PanelState panel) {
    // Without a default label, a compiler that checks enum switches can point out a newly added
    // state. Finished, idle and failed states all give the normal button, from which a tap begins
    // again.
    switch (panel) {
    case PanelState::listening:
        return State::recording;
    case PanelState::transcribing:
        return State::processing;
    case PanelState::idle:
    case PanelState::done:
    case PanelState::retryableError:
    case PanelState::error:
    case PanelState::settingsError:
    case PanelState::noInternet:
        break;
    }
    return State::normal;
}

Look lookFor(State state) {
    switch (state) {
    case State::recording:
        return {Icon::stopCircle, false, false};
    case State::processing:
        return {Icon::pencil, true, true};
    case State::normal:
        break;
    }
    return {Icon::waveform, true, false};
}

TapAction tapAction(State state) {
    switch (state) {
    case State::recording:
        return TapAction::finishVoiceInput;
    case State::processing:
        return TapAction::confirmCancel;
    case State::normal:
        break;
    }
    return TapAction::beginVoiceInput;
}

} // namespace Vantrel::VoiceButton
