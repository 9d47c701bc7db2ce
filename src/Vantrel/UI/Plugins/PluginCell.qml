// One plug-in in a list: its logo in a 52 px box, its name and description as the plug-in gives
// them (plain text, wrapped without limit), and what the list puts after them (the accessory).
import QtQuick
import QtQuick.Controls.Basic
import Styleguide
import Vantrel

Item {
    id: cell

    property string name
    property string pluginDescription
    // Empty for a plug-in without a logo, or one whose address is not allowed: the placeholder.
    property url logoURL
    // Shown after the texts, vertically centred.
    default property alias accessory: accessorySlot.data

    readonly property int iconSize: 52

    implicitHeight: Math.max(iconSize, texts.implicitHeight) + 20

    Item {
        id: logoBox
        objectName: "logoBox"
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        width: cell.iconSize
        height: cell.iconSize

        RemoteIconView {
            id: logo
            objectName: "logo"
            anchors.fill: parent
            logoSize: cell.iconSize
            url: cell.logoURL
        }
        BusyIndicator {
            objectName: "logoSpinner"
            anchors.centerIn: parent
            width: 24
            height: 24
            visible: logo.status === RemoteIconView.Loading
            running: visible
        }
        SymbolIcon {
            objectName: "logoPlaceholder"
            anchors.fill: parent
            visible: logo.status === RemoteIconView.Empty || logo.status === RemoteIconView.Failed
            name: "questionmark.square.fill"
            size: cell.iconSize
            color: Scheme.colors.systemGray
        }
    }
    Column {
        id: texts
        anchors {
            left: logoBox.right
            leftMargin: 16
            right: accessorySlot.left
            rightMargin: accessorySlot.width > 0 ? 16 : 0
            verticalCenter: parent.verticalCenter
        }
        spacing: 2
        Text {
            objectName: "pluginName"
            width: parent.width
            text: cell.name
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Scheme.colors.label
            font.pixelSize: Typography.subheadline
            font.weight: Font.Medium
        }
        Text {
            objectName: "pluginDescription"
            width: parent.width
            text: cell.pluginDescription
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Scheme.colors.label
            font.pixelSize: Typography.subheadline
        }
    }
    Item {
        id: accessorySlot
        anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
        width: childrenRect.width
        height: childrenRect.height
    }
}
