import QtQuick
import Vantrel
import Scenes

// A new chat: the top bar over the product name and the composer.
Item {
    property var fixtures

    ConversationRootView {
        id: screen
        anchors.fill: parent
        viewModel: MainScenes.screenModel(false, false)
    }
}
