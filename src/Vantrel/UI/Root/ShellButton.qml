// The stand-in screens' button: filled with the accent colour, or plain text when flat.
import QtQuick
import QtQuick.Controls

Button {
    id: button

    property bool dark

    implicitHeight: 48
    font.pixelSize: 16
    font.weight: Font.DemiBold

    contentItem: Text {
        text: button.text
        textFormat: Text.PlainText
        font: button.font
        color: button.flat ? Colors.foreground(button.dark) : "white"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: 12
        visible: !button.flat
        color: button.down ? Qt.darker(Colors.accent, 1.2) : Colors.accent
        opacity: button.enabled ? 1 : 0.45
    }
}
