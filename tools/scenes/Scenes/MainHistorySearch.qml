import QtQuick
import Vantrel
import Scenes

// The history drawer at its large height, searched for "plan": a title's match, and a chat whose
// message matches shows that message in place of its last one.
Item {
    id: scene
    property var fixtures

    // Ready once the search's two matches are all the list shows.
    function isReady() {
        const search = MainScenes.find(screen, "historySearch")
        const history = MainScenes.find(screen, "historyList")
        return search !== null && search.text === "plan" && history !== null && history.count === 2 // qmllint disable type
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
    Timer {
        interval: 400
        running: true
        onTriggered: {
            MainScenes.find(screen, "history").large = true
            MainScenes.find(screen, "historySearch").text = "plan"
        }
    }
}
