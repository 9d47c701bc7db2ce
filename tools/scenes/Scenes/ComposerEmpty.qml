import QtQuick
import Styleguide
import Vantrel
import Scenes

// The composer as a new chat shows it: no text, unfocused, the voice button in the field and Send
// dimmed beside it.
Rectangle {
    property var fixtures

    color: Scheme.colors.appBackground

    Composer {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; bottomMargin: 34 }
        logic: ComposerScenes.composer("")
    }
}
