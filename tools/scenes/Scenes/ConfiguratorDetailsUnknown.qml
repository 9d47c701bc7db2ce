import QtQuick
import Vantrel
import Scenes

// The details of a category the app does not know: the error, without icon or rows.
Item {
    property var fixtures

    ModelDetailsView {
        anchors.fill: parent
        viewModel: ConfiguratorScenes.selectorModel()
        categoryId: "unknown"
    }
}
