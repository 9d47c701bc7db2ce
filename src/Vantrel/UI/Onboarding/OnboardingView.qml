// The onboarding screen: an envelope, the state's title and text (the address, when known, bold on a
// line of its own and always plain text), then "I've verified my email" and "Sign out". Each button
// tells its model, which tracks the event before it acts; each showing is a navigation event.
import QtQuick
import QtQuick.Layouts
import Styleguide
import Vantrel

Rectangle {
    id: screen

    required property OnboardingViewModel viewModel

    color: Scheme.colors.appBackground
    Component.onCompleted: screen.viewModel.screenShown()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 28

        Item { Layout.fillHeight: true }

        SymbolIcon {
            objectName: "envelope"
            Layout.alignment: Qt.AlignHCenter
            name: "envelope.badge"
            size: 80
            color: Scheme.colors.accentColor
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 16

            Text {
                objectName: "title"
                Layout.fillWidth: true
                text: screen.viewModel.contentTitle
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: Scheme.colors.label
                font.pixelSize: 34 * Typography.textScale
                font.weight: Font.DemiBold
            }
            Text {
                objectName: "text"
                Layout.fillWidth: true
                visible: text.length > 0
                text: screen.viewModel.contentText
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: Scheme.colors.secondaryLabel
                font.pixelSize: Typography.body
            }
            Text {
                objectName: "address"
                Layout.fillWidth: true
                visible: text.length > 0
                text: screen.viewModel.contentAddress
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WrapAnywhere
                color: Scheme.colors.secondaryLabel
                font.pixelSize: Typography.body
                font.weight: Font.Bold
            }
        }

        Item { Layout.fillHeight: true }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 10

            RoundedButton {
                objectName: "verified"
                Layout.fillWidth: true
                text: "I've verified my email"
                foregroundColor: Scheme.colors.label
                backgroundColor: Scheme.colors.onboardingButtonBackground
                onClicked: screen.viewModel.verifiedChosen()
            }
            RoundedButton {
                objectName: "signOut"
                Layout.fillWidth: true
                text: "Sign out"
                foregroundColor: Scheme.colors.label
                backgroundColor: Scheme.colors.onboardingButtonBackground
                onClicked: screen.viewModel.signOutChosen()
            }
        }
    }
}
