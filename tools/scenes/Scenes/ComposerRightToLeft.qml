import QtQuick
import Styleguide
import Vantrel
import Scenes

// A right-to-left keyboard: the voice button on the left, the placeholder on the right; below, a
// Hebrew prompt typed with it.
Rectangle {
    property var fixtures

    color: Scheme.colors.appBackground

    Composer {
        anchors { left: parent.left; right: parent.right; bottom: written.top; bottomMargin: 24 }
        logic: ComposerScenes.composer("", true)
    }
    Composer {
        id: written
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; bottomMargin: 34 }
        logic: ComposerScenes.composer("מה מזג האוויר מחר בבוקר?", true)
    }
}
