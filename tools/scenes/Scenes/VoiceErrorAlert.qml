import QtQuick
import Styleguide
import Vantrel
import Scenes

// The error-only voice panel (the app's banner shows the recording): nothing but its alert, here
// after opening offline, with Retry and Close.
Rectangle {
    property var fixtures

    function isReady() { return panel.viewModel.showError }

    color: Scheme.colors.appBackground

    Composer {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; bottomMargin: 34 }
        logic: ComposerScenes.composer("")
    }
    VeliskView {
        id: panel
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 0
        viewModel: VoiceScenes.panel("errorAlert")
    }
}
