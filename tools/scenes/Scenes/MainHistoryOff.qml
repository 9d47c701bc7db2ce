import QtQuick
import Vantrel
import Scenes

// The history drawer with chat history turned off.
Item {
    property var fixtures

    ConversationRootView {
        id: screen
        anchors.fill: parent
        viewModel: MainScenes.historyModel(true)
    }
    Timer {
        interval: 50
        running: true
        onTriggered: MainScenes.act(screen, "menu", "historyChosen")
    }
}
