import QtQuick
import Styleguide
import Vantrel
import Scenes

// The composer being typed into: the bordered field with a short prompt, Send enabled; below it an
// empty focused field, whose placeholder dims.
Rectangle {
    property var fixtures

    color: Scheme.colors.appBackground

    Composer {
        anchors { left: parent.left; right: parent.right; bottom: focused.top; bottomMargin: 24 }
        logic: ComposerScenes.composer("What grows well on a north-facing balcony?")
    }
    Composer {
        id: focused
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; bottomMargin: 34 }
        logic: ComposerScenes.composer("")
        Component.onCompleted: field.forceActiveFocus()
    }
}
