import QtQuick
import Vantrel
import Scenes

// A new chat with three categories, the third one the app does not know (no icon of its own).
Item {
    property var fixtures

    function isReady() { return ConfiguratorScenes.settled(screen) }

    ConversationRootView {
        id: screen
        anchors.fill: parent
        viewModel: ConfiguratorScenes.screenModel(ConfiguratorScenes.ThreeCategories)
    }
}
