// A screen that its own feature replaces later: the state's name, a line of detail and up to two
// actions, dark when asked and otherwise in the app's scheme.
import QtQuick
import QtQuick.Layouts
import Styleguide

Rectangle {
    id: screen

    property bool dark
    property string heading
    property string detail
    property string actionTitle
    property string secondaryActionTitle
    property bool actionEnabled: true
    default property alias extra: column.data

    signal action()
    signal secondaryAction()

    Scheme.forceDark: dark
    color: Scheme.colors.standInBackground

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 340)
        spacing: 16

        Text {
            Layout.fillWidth: true
            text: screen.heading
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            color: Scheme.colors.standInForeground
            font.pixelSize: 28
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
        Text {
            Layout.fillWidth: true
            visible: text.length > 0
            text: screen.detail
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            color: Scheme.colors.standInSecondary
            font.pixelSize: 16
            wrapMode: Text.Wrap
        }
        ShellButton {
            objectName: "action"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 240
            visible: screen.actionTitle.length > 0
            enabled: screen.actionEnabled
            text: screen.actionTitle
            onClicked: screen.action()
        }
        ShellButton {
            objectName: "secondaryAction"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 240
            flat: true
            visible: screen.secondaryActionTitle.length > 0
            text: screen.secondaryActionTitle
            onClicked: screen.secondaryAction()
        }
    }
}
