import QtQuick
import Styleguide
import Vantrel
import Scenes

// The panel without microphone access, after "Open Settings": the app's microphone page over it.
Rectangle {
    id: scene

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
    MicrophoneAccessView {
        anchors.fill: parent
        access: VoiceScenes.microphonePage(panel.viewModel)
    }
}
