import QtQuick
import Vantrel
import Scenes

// A new chat on a category whose model takes plug-ins: the Plugins button beside the selector.
Item {
    property var fixtures

    function isReady() { return ConfiguratorScenes.settled(screen) }

    ConversationRootView {
        id: screen
        anchors.fill: parent
        viewModel: ConfiguratorScenes.screenModel(ConfiguratorScenes.PluginsModel)
    }
}
