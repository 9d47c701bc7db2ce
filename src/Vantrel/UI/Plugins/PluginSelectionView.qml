// The plug-in selection sheet: the installed plug-ins with a check mark each, of which up to three
// can be marked; a notice once three are; the way to the store ("Browse", or "Browse Plugins" when
// nothing is installed); and the store itself, opened over this sheet. Refreshes each time it shows.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Styleguide
import Vantrel

Rectangle {
    id: page

    required property PluginSelectionViewModel viewModel

    signal closeClicked()

    function openStore() { storePopup.open() }

    color: Scheme.colors.appBackground
    Component.onCompleted: {
        if (visible)
            viewModel.refresh()
    }
    onVisibleChanged: {
        if (visible)
            viewModel.refresh()
    }

    SheetHeader {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "Plugins"
        leadingAction: page.viewModel.content === PluginListLoads.List ? "Browse" : ""
        onCloseClicked: page.closeClicked()
        onLeadingClicked: page.openStore()
    }
    Item {
        id: area
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom }

        PluginListView {
            objectName: "pluginList"
            anchors.fill: parent
            bottomMargin: notice.visible ? notice.height : 0
            visible: page.viewModel.content === PluginListLoads.List
            model: page.viewModel.plugins
            showsFetchMoreRow: page.viewModel.showsFetchMoreRow
            fetchingMore: page.viewModel.loads.fetchingMore
            onFetchMoreNeeded: page.viewModel.fetchMore()
            delegate: ItemDelegate {
                id: row
                required property string pluginID
                required property string name
                required property string pluginDescription
                required property url logoURL
                required property bool selected
                objectName: "row_" + pluginID
                width: ListView.view.width
                padding: 0
                background: Rectangle { color: row.down ? Scheme.colors.backgroundInputDeselected : Scheme.colors.appBackground }
                // The row's items name each other by id; the content is ours, so only the deferral is lost.
                contentItem: Item { // qmllint disable deferred-property-id
                    implicitHeight: cell.implicitHeight
                    // The multiple-selection mark: an empty ring, or a filled disc with a check.
                    Rectangle {
                        id: mark
                        objectName: "checkMark"
                        x: 16
                        anchors.verticalCenter: parent.verticalCenter
                        width: 22
                        height: 22
                        radius: 11
                        color: row.selected ? Scheme.colors.accentColor : "transparent"
                        border.width: row.selected ? 0 : 1.5
                        border.color: Scheme.colors.systemGray
                        SymbolIcon {
                            anchors.centerIn: parent
                            visible: row.selected
                            name: "checkmark"
                            size: 12
                            color: "white"
                        }
                    }
                    PluginCell {
                        id: cell
                        anchors { left: mark.right; right: parent.right; verticalCenter: parent.verticalCenter }
                        name: row.name
                        pluginDescription: row.pluginDescription
                        logoURL: row.logoURL
                    }
                }
                onClicked: page.viewModel.toggle(pluginID)
            }
        }
        Rectangle {
            id: notice
            objectName: "maximumNotice"
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            visible: page.viewModel.content === PluginListLoads.List && page.viewModel.hasReachedMaxSelections
            height: noticeText.implicitHeight + 32
            color: Scheme.colors.appBackground
            Text {
                id: noticeText
                anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 16 }
                text: "Maximum number of plugins enabled"
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: Scheme.colors.secondaryLabel
                font.pixelSize: Typography.footnote
            }
        }
        PluginListStates {
            anchors.fill: parent
            content: page.viewModel.content
            errorText: "Error loading installed plugins"
            emptyText: "No plugins are currently installed."
            emptyAction: "Browse Plugins"
            emptyActionIsPrimary: true
            onRetryClicked: page.viewModel.refresh()
            onEmptyActionClicked: page.openStore()
        }
    }
    // The store comes over this sheet, and its alert over the store.
    Popup {
        id: storePopup
        objectName: "storePopup"
        parent: page
        width: page.width
        height: page.height
        padding: 0
        modal: true
        closePolicy: Popup.CloseOnEscape
        PluginStoreView {
            anchors.fill: parent
            viewModel: page.viewModel.pluginStoreViewModel
            onCloseClicked: storePopup.close()
        }
    }
}
