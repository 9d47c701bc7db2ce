// The service is not offered where the user is: the globe, why, and the supported-countries page.
import QtQuick
import QtQuick.Layouts
import Styleguide
import Vantrel

BlockingScreen {
    id: screen

    spacing: 24
    Component.onCompleted: screen.screens.shown(BlockingScreens.UnsupportedCountry)

    Item { Layout.fillHeight: true }
    SymbolIcon {
        Layout.alignment: Qt.AlignHCenter
        name: "globe"
        size: 80
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 10

        Text {
            objectName: "heading"
            Layout.fillWidth: true
            text: "Vantrel is not available in your region."
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Scheme.colors.label
            font.pixelSize: Typography.headline
            font.weight: Font.Bold
        }
        Text {
            Layout.fillWidth: true
            text: "We're working to expand Vantrel's availability, in line with Tarvik's mission to build AI that benefits all of humanity."
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Scheme.colors.secondaryLabel
            font.pixelSize: Typography.body
        }
    }
    Item { Layout.fillHeight: true }
    RoundedButton {
        objectName: "link"
        Layout.fillWidth: true
        text: "Read more"
        onClicked: screen.screens.openSupportedCountries()
    }
}
