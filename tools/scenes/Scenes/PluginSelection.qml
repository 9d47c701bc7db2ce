import QtQuick
import Vantrel
import Scenes

// The plug-in selection with three of four plug-ins marked and the notice that no more can be.
Item {
    id: scene
    property var fixtures

    function isReady() { return PluginScenes.logosSettled(sheet) }

    PluginSelectionView {
        id: sheet
        anchors.fill: parent
        viewModel: PluginScenes.selection()
    }
}
