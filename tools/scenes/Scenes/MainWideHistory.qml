import QtQuick
import Vantrel
import Scenes

// A wide window: the history as a popover under the top bar, here with no chats yet.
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
        onTriggered: {
            // The view is phone-sized; this scene widens its window.
            screen.Window.window.width = 900
            MainScenes.act(screen, "menu", "historyChosen")
        }
    }
}
