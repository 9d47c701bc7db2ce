import QtQuick
import Styleguide
import Vantrel
import Scenes

// The composer with chat history off: black field and white text, empty and unfocused above, with
// a prompt below.
Rectangle {
    property var fixtures

    color: Scheme.colors.appBackground

    Composer {
        anchors { left: parent.left; right: parent.right; bottom: written.top; bottomMargin: 24 }
        logic: ComposerScenes.composer("")
        Component.onCompleted: logic.historyEnabled = false
    }
    Composer {
        id: written
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; bottomMargin: 34 }
        logic: ComposerScenes.composer("Nothing of this chat is kept.")
        Component.onCompleted: logic.historyEnabled = false
    }
}
