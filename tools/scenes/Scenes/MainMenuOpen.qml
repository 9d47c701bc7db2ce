import QtQuick
import Vantrel
import Scenes

// The menu of a titled chat: its "title • model" header, Rename, Delete, History, Settings, New chat.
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
        onTriggered: MainScenes.act(screen, "topBar", "menuTapped")
    }
}
