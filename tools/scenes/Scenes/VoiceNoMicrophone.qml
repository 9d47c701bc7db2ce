import QtQuick
import Styleguide
import Vantrel
import Scenes

// The voice panel without microphone access, in the assistant message's colours.
Rectangle {
    property var fixtures

    function isReady() { return panel.viewModel.stateName === "settingsError" }

    color: Scheme.colors.appBackground

    Composer {
        anchors { left: parent.left; right: parent.right; bottom: panel.top }
        logic: ComposerScenes.composer("")
    }
    VeliskView {
        id: panel
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 300
        viewModel: VoiceScenes.panel("settingsError")
    }
}
