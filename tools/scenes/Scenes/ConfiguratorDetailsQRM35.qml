import QtQuick
import Vantrel
import Scenes

// The details of the selected QRM-3.5 category, opened by a second tap: a drawer with a Close button
// in this compact window.
Item {
    property var fixtures

    function isReady() { return ConfiguratorScenes.openDetails(screen) }

    ConversationRootView {
        id: screen
        anchors.fill: parent
        viewModel: ConfiguratorScenes.screenModel(ConfiguratorScenes.TwoCategories)
    }
}
