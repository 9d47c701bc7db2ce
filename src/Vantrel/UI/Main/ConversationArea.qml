// The conversation below the top bar: the product name typed out while the conversation is new (it
// comes 300 ms after the area shows, is deleted when the keyboard comes up or the first message is
// sent, and comes back when the keyboard goes while nothing is focused), a progress indicator while a
// conversation loads without messages to show, and the message list with its composer, made anew
// for each conversation. Share and Select Text from the list open the share screen and the
// select-text sheet, through the main screen's presentation layer when it hands one over.
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Styleguide
import Vantrel

// The loaders' components below reach this file's ids. Qt 6.4's qmllint accepts that only under pragma
// ComponentBehavior: Bound, and Qt 6.4's Loader refuses to make a bound component, so unqualified names are
// not checked in this file.
// qmllint disable unqualified

Item {
    id: area

    required property ConversationViewModel viewModel
    // The composer's focus request; set back to false once served.
    property bool isFocused: false
    property bool showsHistory: false
    property string logoText: ""
    // Qt 6.4's qmllint knows Qt.inputMethod only as an object.
    property bool keyboardVisible: Qt.inputMethod.visible // qmllint disable type
    // Where the sheets are presented (a PresentationLayer); without one they open by themselves.
    property var presenter: null
    // How far the bar floated over the area reaches down; the list starts below it.
    property real topInset: 0
    readonly property bool compact: width < 600
    readonly property alias messagesView: messages.item
    readonly property alias shareSheet: shareSheet
    readonly property alias selectTextSheet: selectTextSheet
    readonly property bool sheetShown: shareSheet.visible || selectTextSheet.visible

    signal focusServed()

    // Only a new conversation shows the label: typed behind an open one, its frames would animate
    // unseen and feed the script heap while that conversation's replies stream.
    function showGreeting() {
        if (viewModel?.isNewThread)
            logoText = "Vantrel"
    }
    // Brings the start of the conversation into view.
    function scrollToTop() {
        if (messages.item)
            // The loader's item is the MessagesView below; qmllint knows it only as an object.
            messages.item.scrollToTop() // qmllint disable type
    }
    // The conversation's composer takes the keyboard when nothing holds it and no presentation is
    // up: on no item, on the window's own, or on the list's loader, which keeps the focus of a list
    // it replaced (as when an ask opens another chat), and which the next list does not take.
    function takeKeyboardIfNowhere() {
        const window = area.Window.window
        if (!window || !messages.item || (presenter && presenter.current))
            return
        const holder = window.activeFocusItem
        if (!holder || holder === window.contentItem || holder === messages)
            // The loader's item is the MessagesView below; qmllint knows it only as an object.
            messages.item.focusComposer() // qmllint disable type
    }
    function present(sheet) {
        if (presenter)
            presenter.present(sheet)
        else
            sheet.open()
    }
    function dismiss(sheet) {
        if (presenter)
            presenter.dismiss()
        else
            sheet.close()
    }

    Component.onCompleted: greetingTimer.start()
    Timer {
        id: greetingTimer
        interval: 300
        onTriggered: {
            if (!area.keyboardVisible)
                area.showGreeting()
        }
    }
    onKeyboardVisibleChanged: {
        if (keyboardVisible)
            logoText = ""
        else if (!isFocused)
            showGreeting()
    }
    onIsFocusedChanged: {
        if (isFocused && messages.item)
            messages.item.focusRequested = true
    }
    Connections {
        target: area.viewModel
        function onIsNewThreadChanged() {
            if (!area.viewModel.isNewThread)
                area.logoText = ""
            else if (!area.keyboardVisible)
                area.showGreeting()
        }
        function onShareViewModelChanged() {
            if (area.viewModel.shareViewModel)
                area.present(shareSheet)
        }
        function onSelectTextModelChanged() {
            if (area.viewModel.selectTextModel)
                area.present(selectTextSheet)
        }
    }

    // The product name typed out while the conversation is new, its caret in a brand colour drawn
    // for each greeting and for each scheme (light brand colours on dark, dark ones on light); none
    // without the area's model (null when it could not be made).
    Loader {
        anchors.centerIn: parent
        active: area.viewModel !== null
        sourceComponent: HeroTypingLabel {
            id: logo
            objectName: "logo"

            function drawCaretColor() {
                const list = dark ? Brand.light : Brand.dark
                if (list.length >= 2)
                    caretColor = list[Math.floor(Math.random() * list.length)]
            }

            width: Math.min(area.width, area.height)
            height: width
            visible: area.viewModel.isNewThread
            typing: area.viewModel.logo
            greeting: area.logoText
            deletionSeconds: 0.25
            pixelSize: 26
            color: Scheme.colors.appForeground
            // The colour changes only with the scheme: the text shown takes it too.
            unitsKeepTheirColor: false
            onGreetingChanged: {
                if (greeting.length > 0)
                    drawCaretColor()
            }
            readonly property bool dark: Scheme.dark
            onDarkChanged: drawCaretColor()
            Binding {
                target: area.viewModel.logo
                property: "covered"
                value: area.sheetShown
            }
            Accessible.ignored: true
        }
    }
    BusyIndicator {
        objectName: "progress"
        anchors.centerIn: parent
        visible: running
        running: area.viewModel !== null && !area.viewModel.isNewThread && area.viewModel.isRefreshing
                 && !area.viewModel.hasMessages
    }

    Loader {
        id: messages
        objectName: "messages"
        anchors.fill: parent
        // Nothing of the chat takes the pointer while a sheet covers it. Qt 6.4 still hands a press
        // inside a modal sheet to the pointer handlers of the rows beneath, and the list, which then
        // sees the drag, takes it over from the sheet's text: the selection stops where the list took
        // it, the chat behind scrolls, and the text never sees the release that sets X11's primary
        // selection.
        enabled: !area.sheetShown
        // A new list for each conversation.
        property string conversationId: area.viewModel?.conversationId ?? ""
        function remake() {
            const replacing = item !== null
            active = false
            active = conversationId.length > 0 && area.viewModel.messagesViewModel !== null
            if (replacing)
                area.takeKeyboardIfNowhere()
        }
        onConversationIdChanged: remake()
        Component.onCompleted: remake()
        active: false
        sourceComponent: MessagesView {
            id: messagesView
            messages: area.viewModel.messagesViewModel
            topInset: area.topInset
            voicePanelView: Component {
                VeliskView {
                    objectName: "voicePanel"
                    viewModel: messagesView.messages.host.panel as VeliskViewModel
                    popup: messagesView.messages.host.panelMode === ComposerHost.Popup
                }
            }
            focusRequested: area.isFocused
            onFocusRequestedChanged: {
                if (!focusRequested)
                    area.focusServed()
            }
            onShareRequested: messageId => area.viewModel.share(messageId)
            onSelectTextRequested: (messageId, code) => area.viewModel.selectText(messageId, code)
            onHistoryRequested: show => area.showsHistory = show
        }
    }

    // The sheets: the whole window in a compact one, a centred card in a wide one. Their content
    // exists only while they are up, so each showing starts afresh.
    component Sheet: T.Popup {
        id: sheet
        objectName: "sheet"
        parent: T.Overlay.overlay
        modal: true
        padding: 0
        width: area.compact ? (parent ? parent.width : 0) : 540
        height: parent ? (area.compact ? parent.height - 40 : Math.min(620, parent.height - 80)) : 0
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? parent.height - height - (area.compact ? 0 : (parent.height - height) / 2) : 0
        T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.3) }
        background: Rectangle { radius: 12; color: Scheme.colors.appBackground }
        onClosed: {
            if (area.presenter)
                area.presenter.closed(sheet)
        }
    }
    Sheet {
        id: shareSheet
        objectName: "shareSheet"
        onClosed: area.viewModel.clearSharedMessage()
        contentItem: Loader {
            active: shareSheet.visible && area.viewModel.shareViewModel !== null
            sourceComponent: ShareScreen {
                model: area.viewModel.shareViewModel
                onCloseRequested: area.dismiss(shareSheet)
            }
        }
    }
    Sheet {
        id: selectTextSheet
        objectName: "selectTextSheet"
        onClosed: area.viewModel.clearSelectText()
        contentItem: Loader {
            active: selectTextSheet.visible && area.viewModel.selectTextModel !== null
            sourceComponent: SelectTextSheet {
                model: area.viewModel.selectTextModel
                onCloseRequested: area.dismiss(selectTextSheet)
            }
        }
    }
}
