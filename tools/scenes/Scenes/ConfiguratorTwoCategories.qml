import QtQuick
import Vantrel
import Scenes

// A new chat with the model selector of two categories, the account's default selected.
Item {
    property var fixtures

    function isReady() { return ConfiguratorScenes.settled(screen) }

    ConversationRootView {
        id: screen
        anchors.fill: parent
        viewModel: ConfiguratorScenes.screenModel(ConfiguratorScenes.TwoCategories)
    }
}
