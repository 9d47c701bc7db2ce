import QtQuick
import Vantrel
import Scenes

// A compact window: the history as a drawer from the bottom, here with no chats yet.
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
        onTriggered: MainScenes.act(screen, "menu", "historyChosen")
    }
}
