// This version of the app has been retired: the sunset symbol, the heading, the service's message
// and its link when it sent one. No way back.
import QtQuick
import QtQuick.Layouts
import Styleguide
import Vantrel

BlockingScreen {
    id: screen

    property string message
    property string buttonTitle
    property url buttonUrl

    spacing: 16
    Component.onCompleted: screen.screens.shown(BlockingScreens.Sunset)

    Item { Layout.fillHeight: true }
    SymbolIcon {
        Layout.alignment: Qt.AlignHCenter
        name: "sunset"
        size: 80
    }
    Text {
        objectName: "heading"
        Layout.fillWidth: true
        text: "This version of Vantrel has been sunset."
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: Scheme.colors.label
        font.pixelSize: Typography.headline
        font.weight: Font.Bold
    }
    Text {
        objectName: "message"
        Layout.fillWidth: true
        text: screen.message.length > 0 ? screen.message
              : "Your version of Vantrel is no longer supported and needs to be updated. Please visit the App Store to download the newest build of the app."
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: Scheme.colors.label
        font.pixelSize: Typography.body
    }
    Item { Layout.fillHeight: true }
    RoundedButton {
        objectName: "link"
        Layout.fillWidth: true
        visible: String(screen.buttonUrl).length > 0
        text: screen.buttonTitle.length > 0 ? screen.buttonTitle : "Continue"
        onClicked: screen.screens.openServiceLink(screen.buttonUrl)
    }
}
