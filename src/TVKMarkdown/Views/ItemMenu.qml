// The menu and drag of an item view, laid over it: the entries of the moment on press-and-hold or
// right click (no menu when there are none), and a drag of the item's text. Covering the item, it
// takes the presses, so they reach neither the text below nor its selection.
// The menu is made when it first opens: a popup and its list are about a hundred script objects, and
// each garbage collection of the GUI thread's engine marks them in every item view a long reply keeps,
// though few item views are ever pressed.
pragma ComponentBehavior: Bound
import QtQuick
import Styleguide
import TVKMarkdown

Item {
    id: root

    property MarkdownItemSource source
    property MarkdownViewModel view
    property MarkdownImageView imageView

    readonly property alias actions: actions
    // The menu once it has first opened; null before. Written only here.
    property StyledMenu menu: null

    function open(x, y) {
        const entries = actions.entries()
        if (entries.length === 0)
            return false
        if (!menu)
            menu = menuComponent.createObject(root)
        menu.entries = entries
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

    Component {
        id: menuComponent
        StyledMenu {
            id: made
            property var entries: []
            Instantiator {
                model: made.entries
                delegate: StyledMenuItem {
                    required property var modelData
                    required property int index
                    text: modelData.title
                    onTriggered: actions.trigger(index)
                }
                onObjectAdded: (index, object) => made.insertItem(index, object)
                onObjectRemoved: (index, object) => made.removeItem(object)
            }
        }
    }
}
