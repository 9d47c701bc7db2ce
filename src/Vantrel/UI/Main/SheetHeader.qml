// The header of a sheet: its title and a close button.
import QtQuick
import QtQuick.Controls.Basic
import Styleguide

Item {
    id: header

    property string title
    property bool closable: true

    signal closeClicked()

    implicitHeight: 52

    Text {
        anchors.centerIn: parent
        text: header.title
        textFormat: Text.PlainText
        color: Scheme.colors.label
        font.pixelSize: Typography.headline
        font.weight: Font.DemiBold
    }
    AbstractButton {
        objectName: "closeButton"
        visible: header.closable
        anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
        width: 32
        height: 32
        Accessible.name: "Close"
        contentItem: Item {
            SymbolIcon {
                anchors.centerIn: parent
                name: "xmark.circle.fill"
                size: 22
                color: Scheme.colors.systemGray
            }
        }
        background: Item {}
        onClicked: header.closeClicked()
    }
}
