import QtQuick
import Styleguide
import Vantrel
import Scenes

// The voice panel recording, in the keyboard's place under the composer: the level circle, the time
// and "Tap to stop recording" on the accent colour.
Rectangle {
    property var fixtures

    function isReady() { return panel.viewModel.stateName === "listening" }

    color: Scheme.colors.appBackground

    Composer {
        anchors { left: parent.left; right: parent.right; bottom: panel.top }
        logic: ComposerScenes.composer("")
    }
    VeliskView {
        id: panel
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 300
        viewModel: VoiceScenes.panel("listening")
    }
}
