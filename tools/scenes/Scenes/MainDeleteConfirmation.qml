import QtQuick
import Vantrel
import Scenes

// Delete from the menu: the confirmation with Delete and Cancel.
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
        onTriggered: MainScenes.act(screen, "menu", "deleteChosen")
    }
}
