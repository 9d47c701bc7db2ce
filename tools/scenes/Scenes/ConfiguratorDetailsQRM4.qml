import QtQuick
import Vantrel
import Scenes

// The details of the QRM-4 category, the selected one, as the second tap opens them.
Item {
    property var fixtures

    function isReady() { return ConfiguratorScenes.openDetails(screen) }

    ConversationRootView {
        id: screen
        anchors.fill: parent
        viewModel: ConfiguratorScenes.screenModel(ConfiguratorScenes.PluginsModel)
    }
}
