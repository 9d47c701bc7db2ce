import QtQuick
import Styleguide
import Vantrel
import Scenes

// The voice panel after a recording too short: the error with Start new recording.
Rectangle {
    property var fixtures

    function isReady() { return panel.viewModel.stateName === "error" }

    color: Scheme.colors.appBackground

    Composer {
        anchors { left: parent.left; right: parent.right; bottom: panel.top }
        logic: ComposerScenes.composer("")
    }
    VeliskView {
        id: panel
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 300
        viewModel: VoiceScenes.panel("error")
    }
}
