import QtQuick
import Styleguide
import Vantrel
import Scenes

// The voice panel after a failed upload, on dark grey: the error with Retry and Start new recording.
Rectangle {
    property var fixtures

    function isReady() { return panel.viewModel.stateName === "retryableError" }

    color: Scheme.colors.appBackground

    Composer {
        anchors { left: parent.left; right: parent.right; bottom: panel.top }
        logic: ComposerScenes.composer("")
    }
    VeliskView {
        id: panel
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 300
        viewModel: VoiceScenes.panel("retryableError")
    }
}
