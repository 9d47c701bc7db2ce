// The login screen's black panel, always dark: four connection buttons and, while a web login runs,
// where to continue and a way to give it up (another button gives it up too and starts its own). Its top corners are rounded; it reaches into the
// bottom safe area, and on a screen without one it keeps a margin of its own.
import QtQuick
import QtQuick.Controls.Basic
import Styleguide
import Vantrel

Item {
    id: panel

    required property LoginViewModel viewModel
    readonly property real bottomPadding: WindowMetrics.bottom === 0 ? 24 : 0

    Scheme.forceDark: true
    implicitHeight: buttons.implicitHeight + 24 + bottomPadding + WindowMetrics.bottom

    RoundedCornerShape {
        anchors.fill: parent
        radius: 37
        corners: RoundedCornerShape.TopLeftCorner | RoundedCornerShape.TopRightCorner
        color: "black"
    }

    Column {
        id: buttons
        anchors { left: parent.left; right: parent.right; top: parent.top }
        anchors { leftMargin: 24; rightMargin: 24; topMargin: 24 }
        spacing: 12

        Item {
            objectName: "continueInBrowser"
            width: parent.width
            height: Math.max(32, pageAddress.visible ? pageAddress.implicitHeight : 0)
            visible: panel.viewModel.isLoggingIn

            Text {
                anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                visible: !pageAddress.visible
                text: "Continue in your browser."
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: Typography.callout
            }
            // No browser could show the login page: its address, to copy into one.
            TextEdit {
                id: pageAddress
                objectName: "loginPageAddress"
                anchors { left: parent.left; right: cancel.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                visible: text !== ""
                text: panel.viewModel.pageToOpen
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WrapAnywhere
                color: "white"
                selectionColor: Scheme.colors.accentColor
                selectedTextColor: "white"
                font.pixelSize: Typography.footnote
            }
            Button {
                id: cancel
                objectName: "cancelLogin"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                // A finger-sized target around the word.
                height: 32
                leftPadding: 16
                rightPadding: 0
                flat: true
                text: "Cancel"
                contentItem: Text {
                    text: "Cancel"
                    textFormat: Text.PlainText
                    verticalAlignment: Text.AlignVCenter
                    color: Scheme.colors.accentColor
                    font.pixelSize: Typography.callout
                    font.weight: Font.DemiBold
                }
                background: Item {}
                onClicked: panel.viewModel.cancel()
            }
        }

        LoginButton {
            objectName: "appleLogin"
            width: parent.width
            look: LoginButton.Look.Platform
            glyph: "lock.fill"
            text: "Continue with Apple"
            onClicked: panel.viewModel.login(LoginViewModel.Apple)
        }
        LoginButton {
            objectName: "googleLogin"
            width: parent.width
            look: LoginButton.Look.Filled
            badge: "G"
            text: "Continue with Google"
            onClicked: panel.viewModel.login(LoginViewModel.Google)
        }
        LoginButton {
            objectName: "emailSignUp"
            width: parent.width
            look: LoginButton.Look.Filled
            glyph: "envelope.fill"
            text: "Sign up with email"
            onClicked: panel.viewModel.login(LoginViewModel.AccountCreation)
        }
        LoginButton {
            objectName: "logIn"
            width: parent.width
            look: LoginButton.Look.Outlined
            text: "Log in"
            onClicked: panel.viewModel.login(LoginViewModel.All)
        }
    }

}
