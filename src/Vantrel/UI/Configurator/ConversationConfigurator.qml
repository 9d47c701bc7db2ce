// The panel above a new conversation: the model selector, and beside it a Plugins button while the
// selected model takes plug-ins, which opens the plug-in selection (a sheet, through the main
// screen's presentation layer).
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Styleguide
import Vantrel

Item {
    id: panel

    required property ConversationConfiguratorViewModel viewModel
    required property PresentationLayer presenter
    property bool compact: true
    property bool showsPlugins: false
    readonly property alias selector: selector
    readonly property alias pluginsButton: pluginsButton
    readonly property alias pluginsSheet: pluginsSheet

    onShowsPluginsChanged: {
        if (showsPlugins)
            presenter.present(pluginsSheet)
        else if (pluginsSheet.opened)
            presenter.dismiss()
    }

    implicitHeight: selector.implicitHeight

    SegmentedModelSelector {
        id: selector
        objectName: "modelSelector"
        anchors { left: parent.left; right: pluginsButton.visible ? pluginsButton.left : parent.right
                  rightMargin: pluginsButton.visible ? 8 : 0; verticalCenter: parent.verticalCenter }
        viewModel: panel.viewModel.segmentedModelSelectorViewModel
        presenter: panel.presenter
        compact: panel.compact
    }

    AbstractButton {
        id: pluginsButton
        objectName: "pluginsButton"
        visible: panel.viewModel.supportsPlugins
        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
        height: selector.height
        implicitWidth: contentItem.implicitWidth + 24
        Accessible.name: "Plugins"
        onClicked: panel.showsPlugins = true
        background: Rectangle {
            radius: 12
            color: Scheme.colors.ultraThinMaterial
        }
        contentItem: Text {
            text: "Plugins"
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: Scheme.colors.label
            opacity: pluginsButton.down ? 0.5 : 1
            font.pixelSize: Typography.footnote
            font.weight: Font.DemiBold
        }
    }

    Popup {
        id: pluginsSheet
        objectName: "pluginsSheet"
        readonly property Item window: T.Overlay.overlay
        property bool everShown: false
        parent: T.Overlay.overlay
        modal: true
        padding: 0
        width: panel.compact ? (window ? window.width : 0) : 540
        height: panel.compact ? (window ? window.height - 40 : 0) : Math.min(620, window ? window.height - 80 : 0)
        x: window ? (window.width - width) / 2 : 0
        y: window ? window.height - height - (panel.compact ? 0 : (window.height - height) / 2) : 0
        T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.3) }
        onAboutToShow: everShown = true
        onClosed: {
            panel.showsPlugins = false
            panel.presenter.closed(pluginsSheet)
        }
        background: Item {}
        // Made when the sheet first shows, with the plug-in selection's view model.
        contentItem: Loader {
            active: pluginsSheet.everShown && panel.viewModel.pluginSelectionViewModel !== null
            sourceComponent: PluginSelectionView {
                viewModel: panel.viewModel.pluginSelectionViewModel // qmllint disable unqualified
                radius: 12
                onCloseClicked: panel.showsPlugins = false // qmllint disable unqualified
            }
        }
    }
}
