import QtQuick
import Vantrel
import Scenes

// The store's list: installed, new and updating plug-ins, with raster, vector and placeholder logos.
Item {
    property var fixtures

    function isReady() { return PluginScenes.logosSettled(store) }

    PluginStoreView {
        id: store
        anchors.fill: parent
        viewModel: PluginScenes.store("list")
    }
}
