import QtQuick
import Vantrel
import Scenes

// The history drawer searched for a text no chat holds: "No results" under the search field.
Item {
    id: scene
    property var fixtures

    // Ready once the search has emptied the list and says so.
    function isReady() {
        const search = MainScenes.find(screen, "historySearch")
        const noResults = MainScenes.find(screen, "noSearchResults")
        return search !== null && search.text === "zebra" && noResults !== null && noResults.visible // qmllint disable type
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
        onTriggered: MainScenes.find(screen, "historySearch").text = "zebra"
    }
}
