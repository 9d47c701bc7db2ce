import QtQuick
import Vantrel
import Scenes

// A new chat: the top bar over the product name, typed to its end behind a caret of a brand colour,
// and the composer.
Item {
    property var fixtures

    function isReady() {
        const logo = MainScenes.find(screen, "logo")
        // The label's typed text and whether its units still move; qmllint knows it only as an object.
        return logo !== null && logo.text === "Vantrel" && !logo.moving // qmllint disable type
    }

    ConversationRootView {
        id: screen
        anchors.fill: parent
        viewModel: MainScenes.screenModel(false, false)
    }
}
