// A menu in the design system's look in both schemes: the elevated background with its hairline
// border and rounded corners, as wide as its widest entry (at least minimumWidth), so no entry is
// clipped. Its entries are StyledMenuItems. A list taller than the menu opens with its checked
// entry in view: where it shows from the top, the list stays there; further down, it comes to the
// middle.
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

    // Brings the checked entry into view. A list never shown before is laid out, and the menu sized
    // to it, only after the menu reports itself open, so this runs again whenever the open list's
    // height settles.
    function showChecked() {
        const list = contentItem as ListView
        if (!list || list.height <= 0)
            return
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

    onOpened: showChecked()
    // After the list has taken the new height (its own height signal comes before it has).
    onAvailableHeightChanged: {
        if (opened)
            showChecked()
    }

    width: Math.max(minimumWidth, widestEntry + leftPadding + rightPadding)
    padding: 6
    background: Rectangle {
        radius: 12
        color: Scheme.colors.elevatedBackground
        border.color: Scheme.colors.inputMessageBorder
    }
}
