// An item of the main screen's menu: its title and symbol (or a glyph where the symbol set has
// none), red when destructive; hidden items take no room.
import QtQuick
import QtQuick.Controls.Basic
import Styleguide

MenuItem {
    id: item

    property string symbol
    property string glyph
    property bool destructive: false

    height: visible ? implicitHeight : 0
    implicitHeight: 44
    contentItem: Row {
        spacing: 12
        leftPadding: 4
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: 180
            text: item.text
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: item.destructive ? Scheme.colors.systemRed : Scheme.colors.label
            font.pixelSize: Typography.body
        }
        Item {
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            SymbolIcon {
                anchors.centerIn: parent
                visible: item.symbol.length > 0
                name: item.symbol
                size: 17
                color: item.destructive ? Scheme.colors.systemRed : Scheme.colors.label
            }
            Text {
                anchors.centerIn: parent
                visible: item.glyph.length > 0
                text: item.glyph
                color: Scheme.colors.label
                font.pixelSize: 22
            }
        }
    }
    background: Rectangle {
        color: item.highlighted ? Scheme.colors.backgroundInputDeselected : "transparent"
    }
}
