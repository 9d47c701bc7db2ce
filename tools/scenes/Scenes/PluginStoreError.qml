import QtQuick
import Vantrel
import Scenes

// The store whose refresh failed, with "Retry".
Item {
    property var fixtures

    function isReady() { return PluginScenes.logosSettled(store) }

    PluginStoreView {
        id: store
        anchors.fill: parent
        viewModel: PluginScenes.store("error")
    }
}
