// A code item: the code on its block background, highlighted when the highlighter answers and plain
// in the monospaced font until then; the caller's menu on press-and-hold or right click, and a drag
// of the code.
import QtQuick
import QtQuick.Controls
import TVKMarkdown

Rectangle {
    id: root

    property var itemData
    property MarkdownViewModel view

    readonly property alias textEdit: edit
    readonly property alias feeder: feeder
    readonly property alias actions: actions
    readonly property alias menu: menu

    color: view ? view.contentBackground : "transparent"
    radius: view ? view.cornerRadius : 0
    clip: true
    height: block.height

    Accessible.role: Accessible.StaticText
    Accessible.name: feeder.accessibleText

    Rectangle {
        id: block
        width: parent.width
        height: edit.implicitHeight
        radius: root.radius
        color: root.view ? root.view.codeBackground : "transparent"

        TextEdit {
            id: edit
            width: parent.width
            readOnly: true
            selectByMouse: false
            activeFocusOnPress: false
            wrapMode: TextEdit.Wrap
            color: root.view ? root.view.textColor : "black"
            font.family: "monospace"
            font.pointSize: 14
            topPadding: (root.view ? root.view.insetTop : 0) + 16
            leftPadding: root.view ? root.view.insetLeft : 0
            bottomPadding: (root.view ? root.view.insetBottom : 0) + 16
            rightPadding: root.view ? root.view.insetRight : 0
        }
    }

    MarkdownCodeFeeder {
        id: feeder
        document: edit.textDocument
        itemData: root.itemData
        view: root.view
    }

    MarkdownItemActions {
        id: actions
        itemData: root.itemData
        view: root.view
    }

    function openMenu(x, y) {
        const entries = actions.entries()
        if (entries.length === 0)
            return false
        menuEntries.model = entries
        menu.popup(root, x, y)
        return true
    }

    // Covers the text, so presses reach the menu and the drag, not the text.
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: eventPoint => root.openMenu(eventPoint.position.x, eventPoint.position.y)
    }
    TapHandler {
        onLongPressed: root.openMenu(point.position.x, point.position.y)
    }
    DragHandler {
        target: null
        onActiveChanged: if (active) actions.startDrag()
    }

    Menu {
        id: menu
        Instantiator {
            id: menuEntries
            delegate: MenuItem {
                required property var modelData
                required property int index
                text: modelData.title
                onTriggered: actions.trigger(index)
            }
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)
        }
    }
}
