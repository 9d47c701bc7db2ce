// The plug-in store sheet: the store's plug-ins page by page, each with its install button; a
// spinner, an error or "No plugins available" in place of an empty list; and the alert for a plug-in
// that needs the user's login or key, which leads to the service's web interface. Refreshes each time
// it shows.
pragma ComponentBehavior: Bound
import QtQuick
import Styleguide
import Vantrel

Rectangle {
    id: page

    required property PluginStoreViewModel viewModel

    signal closeClicked()

    // The alert follows the model: a popup opens and closes by call, not by binding.
    readonly property bool showsAuthRequiredAlert: viewModel?.showsAuthRequiredAlert ?? false

    color: Scheme.colors.appBackground
    onShowsAuthRequiredAlertChanged: showsAuthRequiredAlert ? authAlert.open() : authAlert.close()
    Component.onCompleted: {
        if (visible)
            viewModel?.refresh()
    }
    onVisibleChanged: {
        if (visible)
            viewModel?.refresh()
    }

    SheetHeader {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "Browse Plugins"
        onCloseClicked: page.closeClicked()
    }
    Item {
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom }

        PluginListView {
            objectName: "storeList"
            anchors.fill: parent
            visible: page.viewModel?.content === PluginListLoads.List
            model: page.viewModel?.plugins ?? null
            showsFetchMoreRow: page.viewModel?.showsFetchMoreRow ?? false
            fetchingMore: page.viewModel?.loads.fetchingMore ?? false
            onFetchMoreNeeded: page.viewModel.fetchMore()
            delegate: Item {
                id: row
                required property string pluginID
                required property string name
                required property string pluginDescription
                required property url logoURL
                required property bool installed
                required property bool updating
                objectName: "storeRow_" + pluginID
                width: ListView.view.width
                implicitHeight: cell.implicitHeight
                height: implicitHeight
                PluginStoreCell {
                    id: cell
                    width: parent.width
                    name: row.name
                    pluginDescription: row.pluginDescription
                    logoURL: row.logoURL
                    installed: row.installed
                    updating: row.updating
                    onInstallClicked: page.viewModel.requestInstall(row.pluginID)
                    onUninstallClicked: page.viewModel.uninstall(row.pluginID)
                }
            }
        }
        PluginListStates {
            anchors.fill: parent
            content: page.viewModel?.content ?? PluginListLoads.Nothing
            errorText: "Error loading plugins"
            emptyText: "No plugins available"
            onRetryClicked: page.viewModel.refresh()
            onEmptyActionClicked: page.viewModel.refresh()
        }
    }
    AlertDialog {
        id: authAlert
        objectName: "authRequiredAlert"
        parent: page
        heading: "Authentication Required"
        message: "This plugin requires you to login or provide an API key. You can complete this process through our web interface."
        buttons: [
            { text: "Open in Browser", role: "", action: () => page.viewModel.openWebInterface() },
            { text: "Cancel", role: "cancel", action: () => page.viewModel.closeAuthRequiredAlert() }
        ]
        onClosed: page.viewModel.closeAuthRequiredAlert()
    }
}
