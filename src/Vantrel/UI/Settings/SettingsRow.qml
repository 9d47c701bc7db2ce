// A pressable row of a settings section: a SettingsCell as its label, then whatever accessory the
// row puts after it (a switch, a chevron). Rows after the first of their section draw the line that
// parts them from the row above.
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Styleguide

AbstractButton {
    id: row

    property string imageName
    property string title
    property string value
    property bool isLoading: false
    property color titleColor: Scheme.colors.label
    property int titleWeight: Font.Normal
    // Items placed after the cell.
    default property alias accessories: accessorySlot.data

    // A right click or a long press: the row's context menu, if it has one.
    signal contextMenuRequested()

    implicitWidth: 320
    implicitHeight: Math.max(44, content.implicitHeight + 16)
    leftPadding: 16
    rightPadding: 16
    Accessible.name: cell.Accessible.name
    onPressAndHold: row.contextMenuRequested()

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: row.contextMenuRequested()
    }

    // The cell and the value name each other by id, which makes this assignment immediate instead of
    // deferred; the content is always ours, so only the deferral is lost.
    contentItem: RowLayout { // qmllint disable deferred-property-id
        id: content
        spacing: 8

        SettingsCell {
            id: cell
            Layout.fillWidth: true
            imageName: row.imageName
            title: row.title
            value: row.value
            isLoading: row.isLoading
            titleColor: row.titleColor
            titleWeight: row.titleWeight
        }
        RowLayout {
            id: accessorySlot
            visible: children.length > 0
            spacing: 8
        }
    }
    background: Rectangle {
        color: row.down ? Scheme.colors.backgroundInputDeselected : "transparent"

        Rectangle {
            visible: !row.Positioner.isFirstItem
            anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 16 }
            height: 1
            color: Scheme.colors.inputMessageBorder
        }
    }
}
