import QtQuick
import Vantrel
import Scenes

// The store that has no plug-ins to offer.
Item {
    property var fixtures

    function isReady() { return PluginScenes.logosSettled(store) }

    PluginStoreView {
        id: store
        anchors.fill: parent
        viewModel: PluginScenes.store("empty")
    }
}
