// A screen of the settings' navigation stack: a bar with the title, a back button when a screen lies
// below it on the stack and an optional action at the trailing end, over a scrolling column of
// sections, or over a list of the page's own that scrolls itself.
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Styleguide

Rectangle {
    id: page

    property string title
    // The bar's trailing button; none when empty.
    property string actionTitle
    default property alias sections: column.data
    // In place of the column: a page of many rows gives a view that lays out only the rows it shows
    // (the column lays out every section as the page opens).
    property Component ownList

    signal actionClicked()

    color: Scheme.dark ? Scheme.colors.systemBackground : Scheme.colors.backgroundInputDeselected

    Item {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 52

        AbstractButton {
            objectName: "backButton"
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            visible: page.StackView.index > 0
            width: 44
            height: 44
            Accessible.name: "Back"
            contentItem: Item {
                SymbolIcon {
                    anchors.centerIn: parent
                    name: "chevron.right"
                    rotation: 180
                    size: 18
                    color: Scheme.colors.accentColor
                }
            }
            background: Item {}
            onClicked: page.StackView.view.pop()
        }
        Text {
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 160)
            text: page.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Scheme.colors.label
            font.pixelSize: Typography.headline
            font.weight: Font.DemiBold
        }
        AbstractButton {
            objectName: "actionButton"
            anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
            visible: page.actionTitle.length > 0
            height: 44
            contentItem: Text {
                text: page.actionTitle
                textFormat: Text.PlainText
                verticalAlignment: Text.AlignVCenter
                color: Scheme.colors.accentColor
                font.pixelSize: Typography.body
            }
            background: Item {}
            onClicked: page.actionClicked()
        }
    }
    Flickable {
        id: list
        objectName: "settingsList"
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        visible: !page.ownList
        contentHeight: column.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column
            y: 8
            width: list.width
            spacing: 24
        }
    }
    Loader {
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        sourceComponent: page.ownList
    }
}
