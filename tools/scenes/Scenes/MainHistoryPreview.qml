import QtQuick
import Vantrel
import Scenes

// A history row's menu, over the live preview of its chat.
Item {
    id: scene
    property var fixtures
    property bool opened: false

    function isReady() {
        const history = MainScenes.find(screen, "historyList")
        if (history === null || history.count < 1) // qmllint disable type
            return false
        if (!opened) {
            // The list counts its rows before it has made their delegates.
            const row = history.itemAtIndex(0)
            if (row === null)
                return false
            opened = true
            MainScenes.find(screen, "historyView").openMenu(row.conversationId, row)
            return false
        }
        return true
    }

    ConversationRootView {
        id: screen
        anchors.fill: parent
        viewModel: MainScenes.historyModel(false)
    }
    Timer {
        interval: 50
        running: true
        onTriggered: MainScenes.act(screen, "menu", "historyChosen")
    }
}
