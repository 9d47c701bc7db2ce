import QtQuick
import Vantrel
import Scenes

// Rename from the menu: the alert prefilled with the title.
Item {
    property var fixtures

    ConversationRootView {
        id: screen
        anchors.fill: parent
        viewModel: MainScenes.screenModel(true, false)
    }
    Timer {
        interval: 50
        running: true
        onTriggered: MainScenes.act(screen, "menu", "renameChosen")
    }
}
