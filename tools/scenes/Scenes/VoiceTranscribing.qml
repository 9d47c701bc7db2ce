import QtQuick
import Styleguide
import Vantrel
import Scenes

// The voice panel while the recording is converted to text: the progress row and the close button.
Rectangle {
    property var fixtures

    function isReady() { return panel.viewModel.stateName === "transcribing" }

    color: Scheme.colors.appBackground

    Composer {
        anchors { left: parent.left; right: parent.right; bottom: panel.top }
        logic: ComposerScenes.composer("")
    }
    VeliskView {
        id: panel
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 300
        viewModel: VoiceScenes.panel("transcribing")
    }
}
