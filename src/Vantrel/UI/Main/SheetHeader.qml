// The header of a sheet: its title, a close button and, when the sheet gives one, a text action at
// the leading end.
import QtQuick
import QtQuick.Controls.Basic
import Styleguide

Item {
    id: header

    property string title
    property bool closable: true
    // The leading action's text; none when empty.
    property string leadingAction

    signal closeClicked()
    signal leadingClicked()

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
        id: leading
        objectName: "leadingButton"
        anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
        visible: header.leadingAction.length > 0
        height: 32
        Accessible.name: header.leadingAction
        contentItem: Text {
            text: header.leadingAction
            textFormat: Text.PlainText
            verticalAlignment: Text.AlignVCenter
            color: leading.down ? Qt.darker(Scheme.colors.accentColor, 1.3) : Scheme.colors.accentColor
            font.pixelSize: Typography.body
        }
        background: Item {}
        onClicked: header.leadingClicked()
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
