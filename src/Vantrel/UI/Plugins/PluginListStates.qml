// The main area of a plug-in list when it shows no list: a spinner, or a message with a button (the
// error and empty states), as the view model's content says.
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Styleguide
import Vantrel

Item {
    id: states

    property int content: PluginListLoads.Nothing
    // The message and button of the error state and of the empty state.
    property string errorText
    property string emptyText
    property string emptyAction: "Retry"
    // The empty state's button as the rounded primary button (the selection's), else a plain one.
    property bool emptyActionIsPrimary: false

    signal retryClicked()
    signal emptyActionClicked()

    BusyIndicator {
        objectName: "listSpinner"
        anchors.centerIn: parent
        visible: states.content === PluginListLoads.Spinner
        running: visible
    }
    ColumnLayout {
        objectName: "messageState"
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 20 }
        visible: states.content === PluginListLoads.Error || states.content === PluginListLoads.Empty
        spacing: states.content === PluginListLoads.Empty && states.emptyActionIsPrimary ? 24 : 10
        Text {
            objectName: "stateText"
            Layout.fillWidth: true
            text: states.content === PluginListLoads.Error ? states.errorText : states.emptyText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: Scheme.colors.label
            font.pixelSize: Typography.subheadline
        }
        RoundedButton {
            objectName: "primaryStateButton"
            Layout.fillWidth: true
            visible: states.content === PluginListLoads.Empty && states.emptyActionIsPrimary
            text: states.emptyAction
            onClicked: states.emptyActionClicked()
        }
        Button {
            id: plainButton
            objectName: "stateButton"
            Layout.alignment: Qt.AlignHCenter
            visible: !(states.content === PluginListLoads.Empty && states.emptyActionIsPrimary)
            flat: true
            contentItem: Text {
                text: states.content === PluginListLoads.Empty ? states.emptyAction : "Retry"
                textFormat: Text.PlainText
                color: Scheme.colors.accentColor
                font.pixelSize: Typography.body
            }
            background: Item {}
            onClicked: states.content === PluginListLoads.Empty ? states.emptyActionClicked() : states.retryClicked()
        }
    }
}
