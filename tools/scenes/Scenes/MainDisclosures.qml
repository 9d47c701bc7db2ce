import QtQuick
import Vantrel
import Scenes

// The first run: the welcome sheet over the main screen.
Item {
    property var fixtures

    ConversationRootView {
        id: screen
        anchors.fill: parent
        viewModel: MainScenes.screenModel(false, true)
    }
}
