import QtQuick
import Vantrel
import Scenes

// The store on its first refresh: a spinner.
Item {
    property var fixtures

    function isReady() { return PluginScenes.logosSettled(store) }

    PluginStoreView {
        id: store
        anchors.fill: parent
        viewModel: PluginScenes.store("loading")
    }
}
