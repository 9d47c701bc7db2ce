// The bar on top of a sheet: its title in the middle, inline, and a "Close" button at the trailing end.
import QtQuick
import QtQuick.Controls
import Styleguide

Item {
    id: bar

    property string title
    signal closeClicked()

    implicitHeight: 52

    Text {
        objectName: "title"
        anchors.centerIn: parent
        text: bar.title
        textFormat: Text.PlainText
        font.pixelSize: Typography.headline
        font.weight: Font.DemiBold
        color: Scheme.colors.appForeground
    }

    AbstractButton {
        id: close
        objectName: "closeButton"
        anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
        implicitWidth: closeRow.implicitWidth + 16
        implicitHeight: 44
        onClicked: bar.closeClicked()
        Accessible.name: qsTr("Close")

        Row {
            id: closeRow
            anchors.centerIn: parent
            spacing: 6
            opacity: close.pressed ? 0.5 : 1
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "xmark"
                size: 15
                color: Scheme.colors.appForeground
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Close")
                textFormat: Text.PlainText
                font.pixelSize: Typography.body
                color: Scheme.colors.appForeground
            }
        }
    }
}
