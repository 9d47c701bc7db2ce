// The logged-in main screen: the conversation area with the top bar floated over it, and every
// presentation that starts here, each through the one presentation layer: the menu, the history
// (a 400 x 600 popover under the menu button in a wide window, a bottom drawer of two heights in a
// compact one, below 600 wide), the settings sheet, the history-off alert (100 ms after its
// impact), the rename alert, the delete confirmation and the first-run disclosures cover.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Styleguide
import Vantrel

Rectangle {
    id: screen

    required property ConversationRootViewModel viewModel

    readonly property bool compact: width < 600
    property alias presenter: layer

    function clearFocusRequest() {
        viewModel.conversationActive = false
    }

    color: Scheme.colors.appBackground
    Component.onCompleted: {
        viewModel.refreshHistory()
        presentDisclosuresIfDue()
    }
    // A popup opens only in a window's overlay: a screen made before it is placed in a window
    // presents the cover once the overlay is there.
    readonly property bool placed: disclosures.parent !== null
    onPlacedChanged: presentDisclosuresIfDue()

    function presentDisclosuresIfDue() {
        if (placed && viewModel.showsDisclosures)
            layer.present(disclosures)
    }

    // A presentation that takes the keyboard (the menu, History, the sheets, the alerts) leaves it
    // nowhere as it closes: the composer takes it back.
    PresentationLayer {
        id: layer
        onAllClosed: area.takeKeyboardIfNowhere()
    }

    ConversationArea {
        id: area
        objectName: "conversationArea"
        anchors.fill: parent
        viewModel: screen.viewModel.conversationViewModel
        presenter: layer
        topInset: topBar.height
        isFocused: screen.viewModel.conversationActive
        // Cleared on the next turn: cleared while the request still propagates, the binding above
        // would loop and keep the request set, so the next one would never reach the composer.
        // Qt 6.4's qmllint takes Qt.callLater for a property, not the function it is.
        onFocusServed: Qt.callLater(screen.clearFocusRequest) // qmllint disable type
    }

    TopBar {
        id: topBar
        objectName: "topBar"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        viewModel: screen.viewModel
        presenter: layer
        compact: screen.compact
        // A click on the bar takes the conversation back to its top.
        onTapped: area.scrollToTop()
        onMenuTapped: {
            screen.viewModel.menuTapped()
            const origin = menuButton.mapToItem(screen, menuButton.width, menuButton.height)
            menu.x = Math.max(8, origin.x - menu.width)
            menu.y = origin.y + 4
            layer.present(menu)
        }
        onHistoryOffTapped: {
            screen.viewModel.playMediumImpact()
            historyOffDelay.restart()
        }
    }
    Timer {
        id: historyOffDelay
        interval: 100
        onTriggered: layer.present(historyOffAlert)
    }
    Timer {
        id: newChatDelay
        interval: 100
        onTriggered: screen.viewModel.startNewChatAfterHistory()
    }

    MainMenu {
        id: menu
        objectName: "menu"
        viewModel: screen.viewModel
        onClosed: layer.closed(menu)
        onRenameChosen: {
            renameAlert.fieldText = screen.viewModel.threadTitle
            layer.dismissThenPresent(renameAlert)
        }
        onDeleteChosen: layer.dismissThenPresent(deleteConfirmation)
        onHistoryChosen: {
            screen.viewModel.generateTitle()
            history.large = false
            layer.dismissThenPresent(history)
        }
        onSettingsChosen: layer.dismissThenPresent(settings)
    }

    Popup {
        id: history
        objectName: "history"

        property bool large: false
        readonly property real compactHeight: large ? screen.height - 40 : screen.height / 2
        readonly property real popoverY: topBar.y + topBar.height + 4

        parent: T.Overlay.overlay
        modal: true
        // Escape closes it however it was opened: the keyboard may have been nowhere before.
        focus: true
        padding: 0
        width: screen.compact ? screen.width : 400
        // Neither depends on the other (a window resized across the compact width would loop).
        height: screen.compact ? compactHeight : Math.min(600, screen.height - popoverY - 8)
        x: screen.compact ? 0 : Math.max(8, screen.width - 16 - width)
        y: screen.compact ? screen.height - compactHeight : popoverY
        T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, screen.compact ? 0.3 : 0.1) }
        onAboutToShow: historyView.opening()
        onOpened: historyView.shown()
        onAboutToHide: historyView.closing()
        onClosed: layer.closed(history)
        // A drawer sits on the window's bottom edge: only its top corners are round (its bottom
        // ones lie below the window).
        background: Rectangle {
            height: parent.height + (screen.compact ? radius : 0)
            radius: 12
            color: Scheme.colors.elevatedBackground
            border.color: Scheme.colors.inputMessageBorder
        }
        // The presenter calls the history by its id as the drawer opens and closes.
        contentItem: Item { // qmllint disable deferred-property-id
            clip: true
            HistoryView {
                id: historyView
                anchors.fill: parent
                anchors.margins: 1
                anchors.bottomMargin: screen.compact ? -12 : 1
                radius: 12
                viewModel: screen.viewModel.historyViewModel
                showsCloseButton: screen.compact
                onCloseClicked: layer.dismiss()
                onTurnOnHistory: screen.viewModel.turnOnHistory()
                onStartNewChat: {
                    layer.dismiss()
                    newChatDelay.restart()
                }
            }
            // The grabber of the drawer, whose drag gives its two heights.
            Rectangle {
                objectName: "drawerGrabber"
                visible: screen.compact
                anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: 5 }
                width: 36
                height: 5
                radius: 2.5
                color: Scheme.colors.systemGray
                opacity: 0.5
            }
            // The drawer's two heights: a drag up on its top edge makes it large, down medium.
            DragHandler {
                objectName: "drawerHandle"
                enabled: screen.compact
                target: null
                xAxis.enabled: false
                onActiveChanged: {
                    if (!active && Math.abs(centroid.scenePosition.y - centroid.scenePressPosition.y) > 40)
                        history.large = centroid.scenePosition.y < centroid.scenePressPosition.y
                }
            }
        }
    }

    Popup {
        id: settings
        objectName: "settings"
        parent: T.Overlay.overlay
        // Not modal: Qt 6.4's overlay gives a wheel event to any modal popup that does not hold its
        // target, even one below the popup that does, so the sheet would take the wheel from the
        // pickers' menus it opens. Its dimmer blocks the input behind it instead; a press on the
        // dimmer still closes the sheet, as does Escape, and the sheet takes the focus back from a
        // menu that closes.
        modal: false
        dim: true
        focus: true
        padding: 0
        width: screen.compact ? screen.width : 540
        height: screen.compact ? screen.height - 40 : Math.min(620, screen.height - 80)
        x: (screen.width - width) / 2
        y: screen.height - height - (screen.compact ? 0 : (screen.height - height) / 2)
        T.Overlay.modeless: MouseArea {
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            onWheel: wheel => wheel.accepted = true
            Rectangle {
                anchors.fill: parent
                color: Qt.rgba(0, 0, 0, 0.3)
            }
        }
        onClosed: layer.closed(settings)
        background: Item {}
        contentItem: SettingsView {
            viewModel: screen.viewModel.settingsViewModel
            radius: 12
            presented: settings.visible
            onCloseClicked: layer.dismiss()
        }
    }

    AlertDialog {
        id: historyOffAlert
        objectName: "historyOffAlert"
        parent: T.Overlay.overlay
        heading: "History is turned off."
        message: "Chats on this device won\u2019t be saved in your history or used for training our models to improve Vantrel."
        buttons: [{text: "Cancel", role: "cancel"},
                  {text: "Turn on", action: () => screen.viewModel.turnOnHistory()}]
        onClosed: layer.closed(historyOffAlert)
    }

    AlertDialog {
        id: renameAlert
        objectName: "renameAlert"
        parent: T.Overlay.overlay
        heading: "Rename Chat"
        hasField: true
        fieldPrompt: "Title"
        buttons: [{text: "OK", action: () => screen.viewModel.renameConversation(renameAlert.fieldText)},
                  {text: "Cancel", role: "cancel"}]
        onClosed: layer.closed(renameAlert)
    }

    AlertDialog {
        id: deleteConfirmation
        objectName: "deleteConfirmation"
        parent: T.Overlay.overlay
        heading: "Delete Chat"
        message: "Are you sure you want to delete this chat?"
        buttons: [{text: "Delete", role: "destructive", action: () => screen.viewModel.deleteConversation()},
                  {text: "Cancel", role: "cancel"}]
        onClosed: layer.closed(deleteConfirmation)
    }

    Popup {
        id: disclosures
        objectName: "disclosures"
        parent: T.Overlay.overlay
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        padding: 0
        modal: true
        closePolicy: Popup.NoAutoClose
        // Closing the cover, by whatever means, marks the disclosures as seen.
        onClosed: {
            screen.viewModel.showsDisclosures = false
            layer.closed(disclosures)
        }
        background: Item {}
        contentItem: DisclosuresView {
            onShown: screen.viewModel.disclosuresShown()
            onContinueClicked: {
                screen.viewModel.disclosuresContinue()
                layer.dismiss()
            }
        }
    }
    Connections {
        target: screen.viewModel
        function onShowsDisclosuresChanged() {
            screen.presentDisclosuresIfDue()
        }
    }
}
