// One message on screen: the author header, the content in the message look (Markdown, or plain
// text for a plain-text message), and the content warning under a flagged or blocked message.
//
// The row is a function of its properties, named as the message list's roles, so a list may re-bind
// a pooled row to another message and nothing of the previous one stays; without a message (an id
// the list cannot resolve) it is empty and has no height. Hosts that show one fixed message (the
// outage screen, the share preview) set the same properties and leave `actions` empty: then there is
// no menu. Press-and-hold or a right click opens the menu of the actions the host offers for the
// message at that moment, except on a code block, a table or an image, whose own menu opens there
// (a code block's menu carries the same message actions, with its code).
// A mouse drag carries the message's display text to other apps, asked of dragTextOf when the drag
// starts (a streaming message changes too often to keep a copy); touch keeps scrolling.
import QtQuick
import Styleguide
import TVKMarkdown
import Vantrel

// The message's id, display content and its kind are MessageRowContent's, which feeds them to the
// Markdown view at most once per frame.
MessageRowContent {
    id: row

    markdown: content.viewModel
    property bool hasMessage: messageId !== ""
    property string authorRole
    property string modelFamily
    property string userName
    property url userPictureUrl
    property string pluginName
    property url pluginLogoUrl
    property bool isStreaming
    property bool isFlagged
    property bool isBlocked
    // A function giving what a drag carries; no drag without it.
    property var dragTextOf: null
    // The host of the message actions (menuEntries(messageId), perform(action, messageId, code)).
    property QtObject actions: null
    // Read once, when the row is made.
    property bool disableRTLDetection
    // The part of the row the user sees, shownHeight down from shownTop in the row's coordinates, when
    // a list clips it: only the Markdown item views there are drawn, so a frame of a long reply costs
    // what shows of it. A height of 0: all of it. Numbers, not a rect: they follow every frame of a
    // scroll, and a rect would be built in script each time.
    property real shownTop
    property real shownHeight

    readonly property alias header: header
    readonly property alias markdownView: content
    readonly property alias warning: warning

    // An image of the content has loaded and is about to change the row's height.
    signal contentWillResize()

    implicitHeight: hasMessage ? column.implicitHeight + 26 : 0
    visible: hasMessage

    // Opens the message's menu at a point of the row and returns it; null when it offers nothing
    // there.
    function openMenu(x, y) {
        if (!actions || !hasMessage || onItemWithItsOwnMenu(x, y))
            return null
        const entries = actions.menuEntries(messageId)
        if (entries.length === 0)
            return null
        const id = messageId
        const host = actions
        const menu = menuComponent.createObject(row, { entries: entries })
        menu.chosen.connect(action => host.perform(action, id, null))
        menu.popup(row, x, y)
        return menu
    }

    function onItemWithItsOwnMenu(x, y) {
        for (let i = 0; i < content.itemViews.count; ++i) {
            const view = content.itemViews.itemAt(i)
            if (!view || content.itemViews.kindAt(i) === "text")
                continue
            const p = row.mapToItem(view, x, y)
            if (p.x >= 0 && p.y >= 0 && p.x < view.width && p.y < view.height)
                return true
        }
        return false
    }

    Column {
        id: column
        y: 13
        width: row.width
        spacing: 1

        MessageHeader {
            id: header
            width: parent.width
            model.hasMessage: row.hasMessage
            model.authorRole: row.authorRole
            model.model: row.modelFamily
            model.userName: row.userName
            model.userPictureUrl: row.userPictureUrl
            model.pluginName: row.pluginName
            model.pluginLogoUrl: row.pluginLogoUrl
        }

        MarkdownView {
            id: content
            width: parent.width
            streaming: row.isStreaming
            shownTop: row.shownTop - column.y - y
            shownHeight: row.shownHeight
            onContentWillResize: row.contentWillResize()
        }

        ContentWarning {
            id: warning
            width: parent.width
            visible: row.hasMessage && (row.isBlocked || row.isFlagged)
            blocked: row.isBlocked
        }
    }

    MessageMarkdownStyle {
        view: content.viewModel
        dark: row.Scheme.dark
        disableRTLDetection: row.disableRTLDetection
        actions: row.actions
        messageId: row.messageId
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: eventPoint => row.openMenu(eventPoint.position.x, eventPoint.position.y)
    }
    TapHandler {
        onLongPressed: row.openMenu(point.position.x, point.position.y)
    }
    DragHandler {
        target: null
        acceptedDevices: PointerDevice.Mouse
        enabled: row.hasMessage && row.dragTextOf !== null
        // dragTextOf is a function the row's owner sets, so a property; qmllint wants a method.
        onActiveChanged: if (active) textDrag.start(row.dragTextOf()) // qmllint disable type
    }
    TextDrag {
        id: textDrag
    }

    Component {
        id: menuComponent
        MessageMenu {}
    }
}
