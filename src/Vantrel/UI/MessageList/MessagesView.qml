import QtQuick
import QtQuick.Controls
import Qt.labs.qmlmodels
import Styleguide
import Vantrel

// The loaders' components below reach this file's ids. Qt 6.4's qmllint accepts that only under pragma
// ComponentBehavior: Bound, and Qt 6.4's Loader refuses to make a bound component, so unqualified names are
// not checked in this file.
// qmllint disable unqualified

// One conversation's list with the composer below it. The list runs under the composer and the
// suggestions; its bottom margin keeps the last row above them. The scroll lock moves the list
// (MessageListScroller); the controller decides when; the user's drag wins. Rows come from a
// delegate chooser on the model's kind. Requests that open another screen go up as signals.
Item {
    id: root

    required property ConversationMessages messages
    // Only interactive shows the composer; a preview shows the list alone.
    property bool interactive: true
    // Brings the message into view, centred, once the list is ready; once per id.
    property string scrollToMessageId: ""
    // A one-shot request for the composer's keyboard: served, and set back to false, 250 ms later.
    property bool focusRequested: false
    // The voice panel's view, made for the panel the host shows.
    property Component voicePanelView
    // How far what floats over the list's top (the main screen's bar) reaches down: the first row
    // starts below it, so that the bar's buttons cover no text of a list scrolled to its top.
    property real topInset: 0

    readonly property alias list: list
    readonly property alias scroller: scroller
    readonly property alias composer: composer
    readonly property alias strip: strip
    readonly property alias panelPopup: panelPopup
    // The full-screen editor of the composer's text, while it is open.
    readonly property alias fullScreenEditor: fullScreenEditor
    // At least as wide as the main screen's compact threshold.
    readonly property bool wide: width >= 600

    signal shareRequested(string messageId)
    signal selectTextRequested(string messageId, var code)
    signal historyRequested(bool show)

    function scrollToTop() {
        scroller.scrollToTop()
    }

    function dismissKeyboard() {
        composer.composer.field.focus = false
    }
    function focusComposer() {
        composer.composer.field.forceActiveFocus()
    }

    // Changes after creation; the first values are served on completion.
    onScrollToMessageIdChanged: if (messages) messages.controller.scrollToMessage(scrollToMessageId)
    onFocusRequestedChanged: if (focusRequested && messages) messages.controller.requestFocus()
    onInteractiveChanged: if (messages) messages.host.interactive = interactive
    onWideChanged: if (messages) messages.host.wideWindow = wide

    // Where the view sits in the window, for the keyboard's frame.
    function _updateViewRect() {
        const origin = root.mapToItem(null, 0, 0)
        root.messages.host.placeView(origin.x, origin.y, root.width, root.height)
    }
    onWidthChanged: if (messages) _updateViewRect()
    onHeightChanged: if (messages) _updateViewRect()

    Component.onCompleted: {
        _updateViewRect()
        messages.host.interactive = interactive
        messages.host.wideWindow = wide
        messages.controller.attachScroller(scroller)
        messages.controller.scrollToMessage(scrollToMessageId)
        if (focusRequested)
            messages.controller.requestFocus()
    }
    // The first show makes the list ready to scroll (a pending scroll then runs).
    function _maybeShown() {
        if (visible && Window.window) {
            _updateViewRect()
            messages.controller.shown()
        }
    }
    onVisibleChanged: _maybeShown()
    Connections {
        target: root
        function onWindowChanged() { root._maybeShown() }
    }

    Connections {
        target: root.messages.controller
        function onFocusServed() {
            root.focusRequested = false
            root.composer.composer.field.forceActiveFocus()
        }
        function onNewChatHintRequested() { root.composer.playNewChatHint() }
        function onHistoryRequested(show) { root.historyRequested(show) }
    }
    // Select Text and Share go up once the keyboard has been asked to close.
    Connections {
        target: root.messages.viewModel
        function onSelectTextRequested(messageId, code) {
            root.dismissKeyboard()
            // Qt 6.4's qmllint takes Qt.callLater for a property, not the function it is.
            Qt.callLater(root.selectTextRequested, messageId, code) // qmllint disable type
        }
        function onShareRequested(messageId) {
            root.dismissKeyboard()
            // Qt 6.4's qmllint takes Qt.callLater for a property, not the function it is.
            Qt.callLater(root.shareRequested, messageId) // qmllint disable type
        }
    }
    // The full-screen editor edits the composer's own text: closing it in any way keeps the text, and
    // a send from it closes it once the text has gone.
    Connections {
        target: root.messages.composer
        function onFullScreenRequested() { fullScreenEditor.open() }
        function onSendRequested() { fullScreenEditor.close() }
    }
    // The composer keeps the keyboard's focus while the voice panel stands in the keyboard's place, and
    // takes it back with a transcript (a question or a click on the panel may have taken it): Return
    // then sends the text, and typing replaces it.
    Connections {
        target: root.messages.host
        function onSelectAllRequested() {
            root.composer.composer.field.forceActiveFocus()
            root.composer.composer.field.selectAll()
        }
        function onKeyboardDismissRequested() { root.dismissKeyboard() }
        function onPanelChanged() {
            if (root.messages.host.panelMode === ComposerHost.Docked)
                root.composer.composer.field.forceActiveFocus()
        }
    }

    Shortcut {
        sequence: "Ctrl+Home"
        onActivated: root.scrollToTop()
    }

    ListView {
        id: list
        objectName: "messageList"
        anchors.fill: parent
        model: root.messages.viewModel.listModel
        reuseItems: true
        // The top padding: in the margin, or (flag) in the content as a header.
        topMargin: root.topInset + (root.messages.insetsInContent ? 0 : 20)
        bottomMargin: root.messages.host.bottomInset + 10
        header: Item { width: 1; height: root.messages.insetsInContent ? 10 : 0 }
        boundsBehavior: Flickable.StopAtBounds
        Accessible.role: Accessible.List

        delegate: DelegateChooser {
            role: "kind"
            DelegateChoice {
                roleValue: "message"
                // A pooled row is bound to its next message through these roles alone.
                delegate: MessageRow {
                    id: row
                    required property int index
                    required messageId
                    required authorRole
                    required modelFamily
                    required userName
                    required userPictureUrl
                    required pluginName
                    required pluginLogoUrl
                    // The kind before the text: the row feeds its view both in one update.
                    required displayPlainText
                    required displayContent
                    required isStreaming
                    required isFlagged
                    required isBlocked
                    width: ListView.view.width
                    // The list's visible area over the row.
                    shownTop: list.contentY - y
                    shownHeight: list.height
                    actions: root.messages.viewModel
                    // Read when a drag starts, from the message the row shows then.
                    dragTextOf: () => root.messages.viewModel.listModel.dragData(row.index)["text/plain"] ?? ""
                    Accessible.ignored: !scroller.rowsRevealed
                    onContentWillResize: root.messages.controller.contentWillResize()
                    function willShow() {
                        scroller.rowWillShow(index, row)
                        root.messages.controller.rowShown(index, row, root)
                    }
                    Component.onCompleted: willShow()
                    ListView.onReused: willShow()
                }
            }
            DelegateChoice {
                roleValue: "error"
                delegate: ErrorRow {
                    id: errorRow
                    required property int index
                    required errorText
                    required errorBusy
                    required errorEnabled
                    width: ListView.view.width
                    onRetryRequested: root.messages.viewModel.retry()
                    Accessible.ignored: !scroller.rowsRevealed
                    Component.onCompleted: scroller.rowWillShow(index, errorRow)
                    ListView.onReused: scroller.rowWillShow(index, errorRow)
                }
            }
        }

        ScrollBar.vertical: ScrollBar {
            id: indicator
            policy: ScrollBar.AsNeeded
        }

        // A tap on the list puts the keyboard away.
        TapHandler { onTapped: root.dismissKeyboard() }
    }
    // A drag on the list that reaches into a tall composer puts the keyboard away.
    PointHandler {
        target: null
        onPointChanged: {
            if (list.dragging)
                root.messages.host.listDraggedTo(root.mapToItem(composer, point.position))
        }
    }

    MessageListScroller {
        id: scroller
        list: MessageListAdaptor { listView: list }
        insetsInContent: root.messages.insetsInContent
        canScrollToTop: root.interactive
        onFlashRequested: flash.restart()
    }
    // The indicator's flash: a pulse of its active state.
    Timer {
        id: flash
        interval: 600
        onRunningChanged: indicator.active = running || list.moving
    }

    // The screen's edges: the left one asks for the history, the right one for a new chat, once per
    // gesture, when the swipe is recognised.
    Repeater {
        model: [MessageListController.Left, MessageListController.Right]
        delegate: Item {
            required property int modelData
            width: 20
            height: root.height
            x: modelData === MessageListController.Left ? 0 : root.width - width
            DragHandler {
                target: null
                yAxis.enabled: false
                onActiveChanged: if (active) root.messages.controller.edgeSwipeRecognised(parent.modelData)
            }
        }
    }

    SuggestionStrip {
        id: strip
        model: root.messages.host.strip
        width: root.width
        anchors.bottom: composer.top
        visible: root.interactive && root.messages.host.suggestionsShown
        opacity: root.messages.host.suggestionsFaded ? 0 : 1
        Behavior on opacity { NumberAnimation { duration: 200 } }
        onHeightChanged: root.messages.host.stripHeight = height
        Component.onCompleted: root.messages.host.stripHeight = height
    }

    // The voice panel shown only for its alerts, above the composer.
    Item {
        id: errorOnlyPanel
        width: root.width
        height: 0
        anchors.bottom: composer.top
        Loader {
            active: root.messages.host.panelMode === ComposerHost.ErrorOnly
            sourceComponent: root.voicePanelView
        }
    }

    SingleThreadComposer {
        id: composer
        logic: root.messages.composer
        slide: root.messages.slide
        width: root.width
        visible: root.interactive
        // Rides on the keyboard, or on the docked voice panel in its place.
        y: root.height - height - bottomSpace
        property real bottomSpace: root.messages.host.panelMode === ComposerHost.Docked
                                            ? root.messages.host.panelHeight : root.messages.host.keyboardHeight
        Behavior on bottomSpace { NumberAnimation { duration: root.messages.host.keyboardAnimationMs } }
        onHeightChanged: root.messages.host.composerHeight = height
        Component.onCompleted: {
            root.messages.host.composerHeight = height
            composer.composer.trailingItem = trailingButton
        }
    }

    // Stop or Continue in the send button's place.
    AbstractButton {
        id: trailingButton
        readonly property bool continues:
            root.messages.controller.trailingItem === MessageListController.ContinueButton
        objectName: continues ? "continueGenerating" : "stopGenerating"
        // Only while it stands in the send button's place.
        visible: root.messages.composer.hasTrailingItem
        width: 36
        height: 36
        Accessible.name: continues ? qsTr("Continue Generating") : qsTr("Stop Generating")
        contentItem: SymbolIcon {
            name: trailingButton.continues ? "forward.circle.fill" : "stop.circle.fill"
            size: 27
            color: Scheme.colors.accentColor
        }
        onClicked: continues ? root.messages.controller.continueLastMessage() : root.messages.controller.stop()
    }

    // The docked voice panel, in the keyboard's place.
    Loader {
        width: root.width
        height: root.messages.host.panelHeight
        y: root.height - height
        active: root.messages.host.panelMode === ComposerHost.Docked
        sourceComponent: root.voicePanelView
    }

    // In a wide window the panel is a popup at the voice button; a click outside does not close it.
    Popup {
        id: panelPopup
        width: 500
        height: 300
        parent: root
        x: Math.max(0, Math.min(root.width - width, root.width - width - 16))
        y: Math.max(0, composer.y - height - 8)
        closePolicy: Popup.NoAutoClose
        modal: false
        visible: root.messages.host.panelMode === ComposerHost.Popup
        contentItem: Loader { sourceComponent: root.voicePanelView }
    }

    Popup {
        id: fullScreenEditor
        parent: Overlay.overlay
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        padding: 0
        modal: true
        closePolicy: Popup.CloseOnEscape
        // Made at each opening: the editor takes the text and its direction as they are then.
        contentItem: Loader {
            active: fullScreenEditor.visible
            sourceComponent: FullScreenComposer {
                logic: root.messages.composer
                onCollapseRequested: fullScreenEditor.close()
            }
        }
    }
}
