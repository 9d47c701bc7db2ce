import QtQuick
import Styleguide
import Vantrel
import Scenes

// A long prompt: the field grown over several lines with the full-screen button in its corner, and
// under it a prompt taller than 200 that the field scrolls.
Rectangle {
    property var fixtures

    color: Scheme.colors.appBackground

    Composer {
        anchors { left: parent.left; right: parent.right; bottom: tall.top; bottomMargin: 24 }
        logic: ComposerScenes.composer("Plan a three-day walk along the coast for two people.\n"
                                       + "We start on a Friday morning and can take trains back.\n"
                                       + "Keep each day under twenty kilometres.\nList where to sleep.")
    }
    Composer {
        id: tall
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; bottomMargin: 34 }
        logic: ComposerScenes.composer(Array.from({ length: 14 }, (_, i) => "Line " + (i + 1) + " of a long draft").join("\n"))
    }
}
