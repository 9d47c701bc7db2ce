// The empty history's button: its label in semibold white on the accent colour, in a small rounded
// rectangle; pressing does not change its look.
import QtQuick
import QtQuick.Controls.Basic
import Styleguide

Button {
    id: button

    leftPadding: 16
    rightPadding: 16
    topPadding: 6
    bottomPadding: 6
    contentItem: Text {
        text: button.text
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: Typography.body
        font.weight: Font.DemiBold
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: 6
        color: Scheme.colors.accentColor
    }
}
