// The settings sheet: its title, a note and the sign-out, which the page host carries out.
import QtQuick
import QtQuick.Layouts
import Styleguide
import Vantrel

Rectangle {
    id: page

    required property SettingsViewModel viewModel
    property bool signingOut: false

    signal closeClicked()
    signal signOutClicked()

    color: Scheme.colors.elevatedBackground

    SheetHeader {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "Settings"
        onCloseClicked: page.closeClicked()
    }
    ColumnLayout {
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 32 }
        spacing: 16
        Text {
            Layout.fillWidth: true
            text: "The settings come here."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: Scheme.colors.secondaryLabel
            font.pixelSize: Typography.subheadline
        }
        RoundedButton {
            objectName: "signOutButton"
            Layout.fillWidth: true
            role: RoundedButton.Destructive
            enabled: !page.signingOut
            text: "Sign out"
            onClicked: page.signOutClicked()
        }
    }
}
