// The launch image: the launch colour with the app's name.
import QtQuick

Rectangle {
    color: Colors.launchBackground

    Text {
        anchors.centerIn: parent
        text: "Vantrel"
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: 34
        font.weight: Font.DemiBold
    }
}
