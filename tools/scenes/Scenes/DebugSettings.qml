import QtQuick
import QtQuick.Controls.Basic
import Vantrel
import Scenes

// The staff debug screen, signed in as a staff user.
StackView {
    id: stack

    property var fixtures

    function isReady() {
        return DebugScenes.signedIn()
    }

    initialItem: DebugView {
        viewModel: DebugScenes.debugModel()
    }
}
