import QtQuick
import Styleguide
import Vantrel
import Scenes

// The voice button while recording (the stop symbol in the accent colour) above, and while the
// recording is converted to text (dimmed, with the busy ring) below.
Rectangle {
    property var fixtures

    color: Scheme.colors.appBackground

    Composer {
        anchors { left: parent.left; right: parent.right; bottom: converting.top; bottomMargin: 24 }
        logic: ComposerScenes.composer("")
        Component.onCompleted: logic.voiceButtonState = 1 // recording
    }
    Composer {
        id: converting
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; bottomMargin: 34 }
        logic: ComposerScenes.composer("")
        Component.onCompleted: logic.voiceButtonState = 2 // processing
    }
}
