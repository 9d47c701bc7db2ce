// The logged-out screen until the login screens exist: "Log in" on the service's own choice page,
// a way to give up while the browser is open, and the alert of a failed login.
import QtQuick
import QtQuick.Layouts
import Vantrel

StandInScreen {
    id: screen

    required property LoginViewModel viewModel

    heading: "loggedOut"
    detail: viewModel.isLoggingIn ? "Continue in your browser." : ""
    actionTitle: "Log in"
    actionEnabled: !viewModel.isLoggingIn
    secondaryActionTitle: viewModel.isLoggingIn ? "Cancel" : ""
    onAction: viewModel.logIn()
    onSecondaryAction: viewModel.cancel()

    Rectangle {
        objectName: "failureAlert"
        Layout.fillWidth: true
        Layout.preferredHeight: alert.implicitHeight + 24
        visible: screen.viewModel.failureMessage.length > 0
        radius: 10
        color: Qt.rgba(0.84, 0.27, 0.27, 0.12)
        border.color: Colors.destructive

        RowLayout {
            id: alert
            anchors.fill: parent
            anchors.margins: 12
            Text {
                Layout.fillWidth: true
                text: screen.viewModel.failureMessage
                textFormat: Text.PlainText
                color: Colors.foreground(screen.dark)
                font.pixelSize: 15
                wrapMode: Text.Wrap
            }
            ShellButton {
                dark: screen.dark
                flat: true
                text: "OK"
                onClicked: screen.viewModel.dismissFailure()
            }
        }
    }
}
