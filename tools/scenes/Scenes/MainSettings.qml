import QtQuick
import Vantrel
import Scenes

// The settings sheet, chosen from the menu.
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
        onTriggered: MainScenes.act(screen, "menu", "settingsChosen")
    }
}
