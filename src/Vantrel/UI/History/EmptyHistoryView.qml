// What the history shows with nothing to list: an optional symbol, a title, a subtitle and, when it
// has a title, a button; centred in the space between 24-pixel margins.
import QtQuick
import QtQuick.Layouts
import Styleguide

Item {
    id: view

    property string image
    property string title
    property string subtitle
    property string buttonTitle

    signal buttonClicked()

    ColumnLayout {
        objectName: "emptyHistory"
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter
                  leftMargin: 24; rightMargin: 24 }
        spacing: 16

        SymbolIcon {
            objectName: "emptyHistoryImage"
            visible: view.image !== ""
            Layout.alignment: Qt.AlignHCenter
            name: view.image
            size: 48
            color: Qt.rgba(0.76, 0.76, 0.76, 1)
        }
        Text {
            objectName: "emptyHistoryTitle"
            Layout.fillWidth: true
            text: view.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: Scheme.colors.secondaryLabel
            font.pixelSize: Typography.title2
        }
        Text {
            objectName: "emptyHistorySubtitle"
            Layout.fillWidth: true
            text: view.subtitle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: Scheme.colors.secondaryLabel
            font.pixelSize: Typography.body
        }
        SmallRoudnedRectangleButton {
            objectName: "emptyHistoryButton"
            visible: view.buttonTitle !== ""
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            text: view.buttonTitle
            onClicked: view.buttonClicked()
        }
    }
}
