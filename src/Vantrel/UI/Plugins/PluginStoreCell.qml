// A row of the store: the plug-in's cell with its install button, which reads "Install" or
// "Uninstall" by the plug-in's installed state and turns into a spinner while a change of it is under
// way. The three labels are always laid out, so the button keeps one size in every state; its colour
// follows the installed state (blue to install, gray to uninstall), darker while pressed, and stays
// while the button is disabled.
import QtQuick
import QtQuick.Controls.Basic
import Styleguide
import Vantrel

PluginCell {
    id: storeCell

    property bool installed
    property bool updating

    signal installClicked()
    signal uninstallClicked()

    AbstractButton {
        id: button
        objectName: "installButton"
        enabled: !storeCell.updating
        padding: 8
        Accessible.name: storeCell.installed ? "Uninstall" : "Install"
        // The labels size the button by id; the content is ours, so only the deferral is lost.
        contentItem: Item { // qmllint disable deferred-property-id
            implicitWidth: Math.max(uninstallLabel.implicitWidth, installLabel.implicitWidth, spinner.width)
            implicitHeight: Math.max(uninstallLabel.implicitHeight, installLabel.implicitHeight, spinner.height)
            Text {
                id: uninstallLabel
                objectName: "uninstallLabel"
                anchors.centerIn: parent
                opacity: !storeCell.updating && storeCell.installed ? 1 : 0
                text: "Uninstall"
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: Typography.subheadline
                font.weight: Font.Medium
            }
            Text {
                id: installLabel
                objectName: "installLabel"
                anchors.centerIn: parent
                opacity: !storeCell.updating && !storeCell.installed ? 1 : 0
                text: "Install"
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: Typography.subheadline
                font.weight: Font.Medium
            }
            BusyIndicator {
                id: spinner
                objectName: "installSpinner"
                anchors.centerIn: parent
                width: 28
                height: 28
                scale: 0.7
                opacity: storeCell.updating ? 1 : 0
                running: storeCell.updating
                palette.dark: "white"
            }
        }
        background: Rectangle {
            objectName: "installBackground"
            radius: 8
            color: storeCell.installed ? Scheme.colors.systemGray : Scheme.colors.systemBlue
            Rectangle {
                objectName: "pressedShade"
                anchors.fill: parent
                radius: 8
                color: "black"
                opacity: button.pressed ? 0.1 : 0
            }
        }
        onClicked: storeCell.installed ? storeCell.uninstallClicked() : storeCell.installClicked()
    }
}
