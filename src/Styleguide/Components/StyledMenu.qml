// A menu in the design system's look in both schemes: the elevated background with its hairline
// border and rounded corners, as wide as its widest entry (at least minimumWidth), so no entry is
// clipped. Its entries are StyledMenuItems.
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

    width: Math.max(minimumWidth, widestEntry + leftPadding + rightPadding)
    padding: 6
    background: Rectangle {
        radius: 12
        color: Scheme.colors.elevatedBackground
        border.color: Scheme.colors.inputMessageBorder
    }
}
