import QtQuick
import QtQuick.Controls.Basic
import Vantrel
import Scenes

// A history row swiped open: its Delete, waiting for a tap.
Item {
    id: scene
    property var fixtures
    property bool swiped: false

    function isReady() {
        const history = MainScenes.find(screen, "historyList")
        if (history === null || history.count < 2) // qmllint disable type
            return false
        // The list counts its rows before it has made their delegates.
        const row = history.itemAtIndex(1)
        if (row === null)
            return false
        if (!swiped) {
            swiped = true
            row.swipe.open(SwipeDelegate.Right)
            return false
        }
        // The swipe slides open; the picture waits until its Delete is fully out.
        return row.swipe.complete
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
