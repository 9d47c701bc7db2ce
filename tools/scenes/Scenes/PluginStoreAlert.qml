import QtQuick
import Vantrel
import Scenes

// The store's alert for a plug-in that needs the user's login: it leads to the web interface.
Item {
    property var fixtures

    function isReady() { return PluginScenes.logosSettled(store) }

    PluginStoreView {
        id: store
        anchors.fill: parent
        viewModel: PluginScenes.store("list")
    }
    // Once the list has come: "Install" on the plug-in that needs a login.
    Timer {
        interval: 50
        running: true
        onTriggered: store.viewModel.requestInstall("recipes")
    }
}
