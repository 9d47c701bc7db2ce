// One connection button of the login panel: full width, at least 48 high, corner radius 13. The
// platform's sign-in button is white with a dark glyph and label; the others are white on the
// tertiary background, filled or outlined.
import QtQuick
import QtQuick.Controls.Basic
import Styleguide

Button {
    id: button

    enum Look { Platform, Filled, Outlined }
    property int look: LoginButton.Look.Filled
    // A symbol name, or a letter in a disc (the second connection's own badge); or neither.
    property string glyph
    property string badge
    readonly property color labelColor: look === LoginButton.Look.Platform ? "black" : "white"
    // The platform's tertiary background in the dark scheme, which the panel always uses.
    readonly property color tertiaryBackground: "#2c2c2e"

    implicitHeight: 48
    padding: 12

    // The items inside name each other by id, which makes this assignment immediate instead of deferred; the
    // content is always ours, so only the deferral is lost.
    contentItem: Item { // qmllint disable deferred-property-id
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8

            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: button.glyph.length > 0
                name: button.glyph || "lock.fill"
                size: button.look === LoginButton.Look.Platform ? 17 : 16
                color: button.labelColor
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                visible: button.badge.length > 0
                width: 16
                height: 16
                radius: 8
                color: "white"

                Text {
                    anchors.centerIn: parent
                    text: button.badge
                    textFormat: Text.PlainText
                    color: button.tertiaryBackground
                    font.pixelSize: 11
                    font.weight: Font.Bold
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                textFormat: Text.PlainText
                color: button.labelColor
                font.pixelSize: button.look === LoginButton.Look.Platform ? 19 : 18
                font.weight: button.look === LoginButton.Look.Platform ? Font.DemiBold : Font.Medium
            }
        }
    }
    background: Rectangle {
        radius: 13
        color: button.look === LoginButton.Look.Platform ? "white"
             : button.look === LoginButton.Look.Filled ? button.tertiaryBackground : "transparent"
        border.width: button.look === LoginButton.Look.Outlined ? 2 : 0
        border.color: button.tertiaryBackground

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: "black"
            opacity: button.down ? (button.look === LoginButton.Look.Platform ? 0.12 : 0.25) : 0
        }
    }
}
