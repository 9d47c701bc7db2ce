// The history presentation: a search field over the list of past conversations in date sections
// ("No results" under a search that matches nothing), or, as its view model says, "No chats" or
// "Chat History is off." in its place. The list pages as it scrolls, refreshes when pulled down past
// its top, opens a conversation on a tap, and offers a row's actions by swipe (Delete) and by its menu
// (Rename, Delete) over a live preview of the conversation. The presenter calls opening(), shown()
// and closing() as it opens and closes.
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Styleguide
import Vantrel

Rectangle {
    id: page
    objectName: "historyView"

    required property HistoryViewModel viewModel
    // HistoryViewModel.List, NoChats or HistoryOff; the list (empty) without a model.
    readonly property int content: page.viewModel?.historyContent ?? HistoryViewModel.List
    property bool showsCloseButton: true

    signal closeClicked()
    signal startNewChat()
    signal turnOnHistory()

    // Null with the model, when the model could not be made: the view then shows an empty sheet. A
    // plain if, not `?? null`: the QML compiler would keep null in a variant.
    readonly property HistoryListController controller: {
        if (viewModel)
            return viewModel.controller
        return null
    }
    // The conversation whose menu, preview or confirmation is up.
    property string actionConversation
    property ConversationMessages previewMessages: null

    function opening() {
        search.text = ""
        if (!page.controller)
            return
        page.controller.opened()
        const row = page.controller.rememberedRow
        if (row >= 0 && row < list.count) {
            list.positionViewAtIndex(row, ListView.Beginning)
            list.contentY += page.controller.rememberedOffset
        } else {
            list.positionViewAtBeginning()
        }
    }
    function shown() {
        page.controller?.shown()
    }
    function closing() {
        if (!page.controller)
            return
        const top = list.contentY - list.originY
        let row = list.indexAt(1, list.contentY + 1)
        if (row < 0)
            row = list.indexAt(1, list.contentY + 40)
        // A plain if, not `? :` with null: the QML compiler would keep the item in a variant and
        // read its y from the variant's storage.
        let offset = 0
        if (row >= 0) {
            const item = list.itemAtIndex(row)
            if (item)
                offset = list.contentY - item.y
        }
        page.controller.closing(top, row, offset)
    }
    function followPlace() {
        if (!page.controller)
            return
        const place = page.mapToItem(null, 0, 0)
        page.controller.setViewRect(place.x, place.y, page.width, page.height)
    }
    function openMenu(conversationId: string, row: Item) {
        page.actionConversation = conversationId
        renameItem.visible = page.viewModel.canRename(conversationId)
        page.previewMessages = page.viewModel.openPreview(conversationId)
        if (page.previewMessages)
            preview.open()
        menu.popup(row, 24, row.height / 2)
    }
    function confirmDelete(conversationId: string) {
        page.actionConversation = conversationId
        deleteConfirmation.open()
    }

    color: Scheme.colors.elevatedBackground
    onWidthChanged: page.followPlace()
    onHeightChanged: page.followPlace()

    SheetHeader {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "History"
        closable: page.showsCloseButton
        onCloseClicked: page.closeClicked()
    }

    TextField {
        id: search
        objectName: "historySearch"
        visible: page.content === HistoryViewModel.List
        anchors { left: parent.left; right: parent.right; top: header.bottom; leftMargin: 16; rightMargin: 16 }
        placeholderText: "Search"
        color: Scheme.colors.label
        placeholderTextColor: Scheme.colors.secondaryLabel
        font.pixelSize: Typography.body
        leftPadding: 12
        background: Rectangle {
            radius: 10
            // The input grey is all but the sheet's own in dark: the field takes the lifted background there.
            color: Scheme.dark ? Scheme.colors.tertiarySystemBackground : Scheme.colors.backgroundInputDeselected
        }
        onTextChanged: page.viewModel?.updateSearch(text)
        onActiveFocusChanged: {
            // Where the history is now, for the keyboard this focus brings up.
            page.followPlace()
            page.controller?.searchFocusChanged(activeFocus)
        }
    }

    BusyIndicator {
        objectName: "refreshSpinner"
        anchors { horizontalCenter: parent.horizontalCenter; top: search.bottom; topMargin: 8 }
        width: 28
        height: 28
        running: page.controller?.refreshing ?? false
        visible: running && list.visible
        z: 1
    }

    ListView {
        id: list
        objectName: "historyList"
        visible: page.content === HistoryViewModel.List
        anchors { left: parent.left; right: parent.right; top: search.bottom; bottom: parent.bottom; topMargin: 8 }
        clip: true
        // The part of the list the search's keyboard covers stays reachable.
        bottomMargin: page.controller?.keyboardInset ?? 0
        Behavior on bottomMargin {
            NumberAnimation { duration: page.controller?.keyboardAnimationMs ?? 0; easing.type: Easing.OutCubic }
        }
        // A pull past the top is what refreshes the list.
        boundsBehavior: Flickable.DragOverBounds
        model: {
            if (page.viewModel)
                return page.viewModel.listModel
            return null
        }
        section.property: "section"
        section.criteria: ViewSection.FullString
        section.delegate: HistoryHeader {}
        // The list makes its footer in a context of its own, so the view's components are not bound to
        // it: rows and footer reach the view by its id.
        delegate: HistoryRow {
            history: page.viewModel // qmllint disable unqualified
            Component.onCompleted: page.controller.rowShown(conversationId) // qmllint disable unqualified
            onChosen: chosenId => {
                // The right click that opens a chat's menu also ends as a click on its row.
                if (menu.visible)
                    return
                page.viewModel.select(chosenId)
                page.closeClicked()
            }
            onMenuRequested: (menuId, row) => page.openMenu(menuId, row)
        }
        footer: HistoryFetchRow {
            fetchState: page.viewModel?.fetchState ?? HistoryViewModel.NoMoreItems // qmllint disable unqualified
            onLoadMoreClicked: page.viewModel.fetchMore() // qmllint disable unqualified
        }
        Keys.onDeletePressed: {
            if (currentItem)
                page.confirmDelete((currentItem as HistoryRow).conversationId)
        }

        function followFetchRow() {
            // The screen's models go before its items at teardown; a list still resizing then tells
            // no one.
            if (!page.controller)
                return
            const footer = footerItem
            page.controller.fetchRowVisible(visible && footer !== null && footer.height > 0
                                            && footer.y < contentY + height && footer.y + footer.height > contentY)
        }
        onContentYChanged: {
            if (page.controller)
                page.controller.scrolled(contentY - originY)
            followFetchRow()
        }
        onContentHeightChanged: followFetchRow()
        onHeightChanged: followFetchRow()
        onVisibleChanged: followFetchRow()
    }

    // A search that matches no conversation: the list alone would stand empty, as if it had failed.
    Text {
        objectName: "noSearchResults"
        visible: list.visible && (page.viewModel?.searching ?? false) && list.count === 0
        anchors { left: parent.left; right: parent.right; top: search.bottom; topMargin: 40
                  leftMargin: 24; rightMargin: 24 }
        text: "No results"
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: Scheme.colors.secondaryLabel
        font.pixelSize: Typography.body
    }

    EmptyHistoryView {
        visible: page.content !== HistoryViewModel.List
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom }
        image: page.content === HistoryViewModel.HistoryOff ? "clock.badge.xmark" : "bubble.left.and.bubble.right"
        title: page.content === HistoryViewModel.HistoryOff ? "Chat History is off." : "No chats"
        subtitle: page.content === HistoryViewModel.HistoryOff
                  ? "New chats on this device won't appear in your history on any of your devices."
                  : "As you talk with Vantrel, your conversations will appear here."
        buttonTitle: page.content === HistoryViewModel.HistoryOff ? "Turn on" : "Start new chat"
        onButtonClicked: {
            if (page.content === HistoryViewModel.HistoryOff)
                page.turnOnHistory()
            else
                page.startNewChat()
        }
    }

    // The row's live preview, over the list while its menu is up.
    Popup {
        id: preview
        objectName: "historyPreview"
        parent: T.Overlay.overlay
        x: (parent ? parent.width - width : 0) / 2
        y: 24
        width: Math.min(parent ? parent.width - 32 : 360, 420)
        height: Math.min(parent ? parent.height * 0.45 : 360, 420)
        padding: 0
        closePolicy: Popup.NoAutoClose
        background: Rectangle {
            radius: 14
            color: Scheme.colors.appBackground
            border.color: Scheme.colors.inputMessageBorder
        }
        contentItem: Item {
            clip: true
            Loader {
                anchors.fill: parent
                active: preview.visible && page.previewMessages !== null
                sourceComponent: MessagesView {
                    messages: page.previewMessages // qmllint disable unqualified
                    interactive: false
                }
            }
        }
        onClosed: {
            page.viewModel.closePreview()
            page.previewMessages = null
        }
    }

    StyledMenu {
        id: menu
        objectName: "historyMenu"
        minimumWidth: 260
        onClosed: preview.close()

        StyledMenuItem {
            id: renameItem
            objectName: "historyRename"
            text: "Rename"
            symbol: "pencil"
            onTriggered: {
                renameAlert.fieldText = page.viewModel.renameText(page.actionConversation)
                renameAlert.open()
            }
        }
        StyledMenuItem {
            objectName: "historyDelete"
            text: "Delete"
            symbol: "trash"
            destructive: true
            onTriggered: page.confirmDelete(page.actionConversation)
        }
    }

    AlertDialog {
        id: renameAlert
        objectName: "historyRenameAlert"
        parent: T.Overlay.overlay
        heading: "Rename Chat"
        hasField: true
        fieldPrompt: "Title"
        buttons: [{text: "Cancel", role: "cancel"},
                  {text: "OK", action: () => page.viewModel.rename(page.actionConversation, renameAlert.fieldText)}]
    }

    AlertDialog {
        id: deleteConfirmation
        objectName: "historyDeleteConfirmation"
        parent: T.Overlay.overlay
        heading: "Delete Chat"
        message: "Are you sure you want to delete this chat?"
        buttons: [{text: "Delete", role: "destructive", action: () => page.viewModel.confirmDelete(page.actionConversation)},
                  {text: "Cancel", role: "cancel"}]
    }
}
