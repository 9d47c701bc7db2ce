// The menu and drag of an item view, laid over it: the entries of the moment on press-and-hold or
// right click (no menu when there are none), and a drag of the item's text. Covering the item, it
// takes the presses, so they reach neither the text below nor its selection.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Styleguide
import TVKMarkdown

Item {
    id: root

    property MarkdownItemSource source
    property MarkdownViewModel view
    property MarkdownImageView imageView

    readonly property alias actions: actions
    readonly property alias menu: menu

    function open(x, y) {
        const entries = actions.entries()
        if (entries.length === 0)
            return false
        menuEntries.model = entries
        menu.popup(root, x, y)
        return true
    }

    MarkdownItemActions {
        id: actions
        source: root.source
        view: root.view
        imageView: root.imageView
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: eventPoint => root.open(eventPoint.position.x, eventPoint.position.y)
    }
    TapHandler {
        onLongPressed: root.open(point.position.x, point.position.y)
    }
    DragHandler {
        target: null
        onActiveChanged: if (active) actions.startDrag()
    }

    StyledMenu {
        id: menu
        Instantiator {
            id: menuEntries
            delegate: StyledMenuItem {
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
