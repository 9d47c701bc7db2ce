// An entry of a StyledMenu: its title and, at the trailing edge, its symbol (or a glyph where the
// symbol set has none), in the scheme's label colour or red when destructive. Hidden entries take no
// room.
import QtQuick
import QtQuick.Controls.Basic
import Styleguide

MenuItem {
    id: item

    property string symbol
    property string glyph
    property bool destructive: false
    readonly property color labelColor: destructive ? Scheme.colors.systemRed : Scheme.colors.label

    height: visible ? implicitHeight : 0
    implicitHeight: 44
    implicitWidth: leftPadding + title.implicitWidth + 16 + 20 + rightPadding
    leftPadding: 12
    rightPadding: 12
    opacity: enabled ? 1 : 0.4
    // The items inside name each other by id, which makes this assignment immediate instead of
    // deferred; the content is always ours, so only the deferral is lost.
    contentItem: Item { // qmllint disable deferred-property-id
        Text {
            id: title
            anchors { left: parent.left; right: mark.left; rightMargin: 16; verticalCenter: parent.verticalCenter }
            text: item.text
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: item.labelColor
            font.pixelSize: Typography.body
        }
        Item {
            id: mark
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            width: 20
            height: 20
            SymbolIcon {
                anchors.centerIn: parent
                visible: item.symbol.length > 0
                name: item.symbol
                size: 17
                color: item.labelColor
            }
            Text {
                anchors.centerIn: parent
                visible: item.glyph.length > 0
                text: item.glyph
                textFormat: Text.PlainText
                color: item.labelColor
                font.pixelSize: 22
            }
        }
    }
    background: Rectangle {
        radius: 6
        color: item.highlighted ? Scheme.colors.backgroundInputDeselected : "transparent"
    }
}
