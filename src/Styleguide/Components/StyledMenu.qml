// A menu in the design system's look in both schemes: the elevated background with its hairline
// border and rounded corners, as wide as its widest entry (at least minimumWidth), so no entry is
// clipped. Its entries are StyledMenuItems. A list taller than the menu scrolls, and opens with
// its checked entry in view: where that shows from the top, the list stays there; further down,
// it comes to the middle.
import QtQuick
import QtQuick.Controls.Basic
import Styleguide

Menu {
    id: menu

    property real minimumWidth: 200
    readonly property real widestEntry: {
        let widest = 0
        for (let i = 0; i < count; ++i) {
            const entry = itemAt(i)
            if (entry && entry.visible)
                widest = Math.max(widest, entry.implicitWidth)
        }
        return widest
    }

    // Fits the open list to the menu's height (a menu that lays its entries out otherwise than in
    // the style's list has none). A list never shown before is laid out, and the menu sized to it,
    // only after the menu reports itself open, so this runs again whenever the open list's height
    // settles.
    function fitList() {
        const list = contentItem as ListView
        if (!list || list.height <= 0)
            return
        // The style lets its list scroll only when the list is taller than the whole window, but
        // the menu stops its margins short of the window's edges: a list cut by less than that
        // would not scroll to its last entries.
        list.interactive = list.contentHeight > list.height
        for (let i = 0; i < count; ++i) {
            const entry = itemAt(i) as MenuItem
            if (entry && entry.visible && entry.checked) {
                list.positionViewAtBeginning()
                const top = list.contentY
                list.positionViewAtIndex(i, ListView.Contain)
                if (list.contentY > top)
                    list.positionViewAtIndex(i, ListView.Center)
                return
            }
        }
    }

    onOpened: fitList()
    // After the list has taken the new height (its own height signal comes before it has).
    onAvailableHeightChanged: {
        if (opened)
            fitList()
    }

    width: Math.max(minimumWidth, widestEntry + leftPadding + rightPadding)
    padding: 6
    background: Rectangle {
        radius: 12
        color: Scheme.colors.elevatedBackground
        border.color: Scheme.colors.inputMessageBorder
    }
}
