// The app-icon picker: every icon with its artwork and name, the one in use checked. A click asks
// for that icon; the checkmark moves once the change is made.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Styleguide
import Vantrel

SettingsPage {
    id: page

    required property IconPickerViewModel viewModel

    title: "Custom Icon"

    // The icon's artwork (a rounded square of its own), 57 wide.
    component IconImage: Image {
        sourceSize.width: 114
        sourceSize.height: 114
        Layout.preferredWidth: 57
        Layout.preferredHeight: 57
        fillMode: Image.PreserveAspectFit
        smooth: true
        // Each picture is drawn once per screen; kept out of the process-wide cache, it goes with it.
        cache: false
        asynchronous: false

        // A hairline along the artwork's rounded edge, so a white icon keeps its shape on a white card.
        Rectangle {
            anchors.fill: parent
            radius: 10
            color: "transparent"
            border.width: 1
            border.color: Scheme.colors.inputMessageBorder
        }
    }

    // One icon: its artwork, its name and, when it is the one in use, a checkmark.
    component IconRow: AbstractButton {
        id: iconRow

        required property var modelData
        readonly property bool isSelected: modelData.name === page.viewModel.currentIcon

        objectName: "icon_" + modelData.name
        width: parent ? parent.width : 0
        implicitWidth: 320
        implicitHeight: 77
        leftPadding: 16
        rightPadding: 16
        Accessible.name: modelData.title
        Accessible.role: Accessible.RadioButton
        Accessible.checkable: true
        Accessible.checked: isSelected
        onClicked: page.viewModel.setIcon(modelData.name)

        contentItem: RowLayout {
            spacing: 12

            IconImage {
                source: iconRow.modelData.source
            }
            Text {
                Layout.fillWidth: true
                text: iconRow.modelData.title
                textFormat: Text.PlainText
                color: Scheme.colors.label
                font.pixelSize: Typography.body
            }
            SymbolIcon {
                objectName: "checkmark"
                visible: iconRow.isSelected
                name: "checkmark"
                color: Scheme.colors.accentColor
            }
        }
        background: Rectangle {
            color: iconRow.down ? Scheme.colors.backgroundInputDeselected : "transparent"

            Rectangle {
                visible: !iconRow.Positioner.isFirstItem
                anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 85 }
                height: 1
                color: Scheme.colors.inputMessageBorder
            }
        }
    }

    SettingsSection {
        Repeater {
            model: page.viewModel.icons
            delegate: IconRow {}
        }
    }
}
