import QtQuick
import Styleguide
import Vantrel
import Scenes

// The voice panel opened offline: "An internet connection is required" on dark grey, no circle,
// no time.
Rectangle {
    property var fixtures

    function isReady() { return panel.viewModel.stateName === "noInternet" }

    color: Scheme.colors.appBackground

    Composer {
        anchors { left: parent.left; right: parent.right; bottom: panel.top }
        logic: ComposerScenes.composer("")
    }
    VeliskView {
        id: panel
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 300
        viewModel: VoiceScenes.panel("noInternet")
    }
}
