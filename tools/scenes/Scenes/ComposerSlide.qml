import QtQuick
import Styleguide
import Vantrel
import Scenes

// The new-chat slide mid-gesture: the composer dragged past the "New chat" label's threshold, the
// label grown beside it.
Rectangle {
    property var fixtures

    color: Scheme.colors.appBackground

    SingleThreadComposer {
        id: wrapper
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; bottomMargin: 34 }
        logic: ComposerScenes.composer("")
        slide: ComposerScenes.slide()
        Component.onCompleted: {
            slide.begin(label.implicitWidth, width)
            slide.move(label.implicitWidth + 30)
        }
    }
}
