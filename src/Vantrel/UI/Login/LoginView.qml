// The login screen: the greeting over a colour pairing that fades to the next one, the black panel
// of connection buttons, and the "Sign in failed" alert while the view model shows it.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Styleguide
import Vantrel

Rectangle {
    id: view

    required property LoginViewModel viewModel

    color: viewModel.pairingIndex < 0 ? Scheme.colors.brandBackground : viewModel.background
    Behavior on color {
        ColorAnimation { duration: 600; easing.type: Easing.OutQuad }
    }

    Component.onCompleted: viewModel.appear()

    // The greeting, typed in a square centred above the panel: each new one deletes the old text
    // and types itself.
    Item {
        id: hero
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: panel.top }

        HeroTypingLabel {
            objectName: "greeting"
            anchors.centerIn: parent
            width: Math.min(hero.width, hero.height)
            height: width
            typing: view.viewModel.typing
            greeting: view.viewModel.greeting
            color: view.viewModel.foreground
        }
        // No taps while the alert covers the screen.
        Binding {
            target: view.viewModel.typing
            property: "covered"
            value: alert.visible
        }
    }

    LoginButtonPanel {
        id: panel
        objectName: "buttonPanel"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        viewModel: view.viewModel
    }

    Dialog {
        id: alert
        objectName: "failureAlert"

        modal: true
        visible: view.viewModel.showError
        anchors.centerIn: parent
        width: Math.min(view.width - 64, 270)
        padding: 0
        closePolicy: Popup.NoAutoClose
        T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.4) }
        onClosed: view.viewModel.dismissError()

        background: Rectangle {
            radius: 14
            color: Scheme.colors.elevatedBackground
            border.color: Scheme.colors.inputMessageBorder
        }
        contentItem: Column {
            topPadding: 20
            spacing: 4

            Text {
                width: alert.width
                leftPadding: 16
                rightPadding: 16
                text: "Sign in failed"
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: Scheme.colors.label
                font.pixelSize: Typography.headline
                font.weight: Font.DemiBold
            }
            Text {
                objectName: "failureMessage"
                width: alert.width
                leftPadding: 16
                rightPadding: 16
                bottomPadding: 18
                text: view.viewModel.errorMessage
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: Scheme.colors.label
                font.pixelSize: Typography.footnote
            }
            Rectangle {
                width: alert.width
                height: 1
                color: Scheme.colors.inputMessageBorder
            }
            Button {
                objectName: "dismissFailure"
                width: alert.width
                height: 44
                flat: true
                text: "OK"
                contentItem: Text {
                    text: "OK"
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: Scheme.colors.accentColor
                    font.pixelSize: Typography.body
                    font.weight: Font.DemiBold
                }
                background: Item {}
                onClicked: view.viewModel.dismissError()
            }
        }
    }
}
