import QtQuick
import Styleguide
import Vantrel
import Scenes

// Follow-up suggestions over an empty composer after a reply: the close button and three prompts,
// the last running past the edge, where the row scrolls.
Rectangle {
    property var fixtures

    color: Scheme.colors.appBackground

    SuggestionStrip {
        anchors { left: parent.left; right: parent.right; bottom: composer.top; bottomMargin: 4 }
        model: ComposerScenes.suggestions(["Tell me more", "Give an example in a table",
                                           "How does this compare with last year's figures?"])
    }
    Composer {
        id: composer
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; bottomMargin: 34 }
        logic: ComposerScenes.composer("")
    }
}
