import QtQuick
import Vantrel
import Scenes

// The history drawer over past chats in date sections, from today back to last year.
Item {
    id: scene
    property var fixtures

    function list() {
        return MainScenes.find(screen, "historyList")
    }
    function isReady() {
        const history = list()
        return history !== null && history.count > 7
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
    // At its large height, the drawer shows the sections down to last year.
    Timer {
        interval: 400
        running: true
        onTriggered: MainScenes.find(screen, "history").large = true
    }
}
