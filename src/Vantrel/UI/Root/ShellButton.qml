// The stand-in screens' button: filled with the accent colour, or plain text when flat.
import QtQuick
import QtQuick.Controls
import Styleguide

Button {
    id: button

    implicitHeight: 48
    font.pixelSize: 16
    font.weight: Font.DemiBold

    contentItem: Text {
        text: button.text
        textFormat: Text.PlainText
        font: button.font
        color: button.flat ? Scheme.colors.standInForeground : "white"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: 12
        visible: !button.flat
        color: button.down ? Qt.darker(Scheme.colors.standInAccent, 1.2) : Scheme.colors.standInAccent
        opacity: button.enabled ? 1 : 0.45
    }
}
