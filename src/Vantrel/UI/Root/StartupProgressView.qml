// A spinner over one line of text, on the launch colour, while the app starts.
import QtQuick
import QtQuick.Controls
import Styleguide

Rectangle {
    id: view

    property string text

    color: Scheme.colors.startupBackground

    Column {
        anchors.centerIn: parent
        spacing: 12

        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            running: true
            palette.dark: "white"
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: view.text
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 15
        }
    }
}
