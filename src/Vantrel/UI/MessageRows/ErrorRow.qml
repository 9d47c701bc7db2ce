// The last row of a conversation whose request failed: the failure in red, centred, and a Retry
// button. While a retry runs (busy) the button shows an activity indicator and cannot be pressed;
// the view model keeps that state, so a row made again mid-retry shows it too. Texts are plain.
import QtQuick
import QtQuick.Controls
import Styleguide

Item {
    id: root

    // As the message list names them.
    property string errorText
    property bool errorBusy
    property bool errorEnabled: true

    signal retryRequested()

    readonly property alias button: retry

    implicitHeight: label.y + label.height + 20 + retry.height + 4

    Text {
        id: label
        objectName: "errorText"
        x: 16
        y: 24
        width: root.width - 32
        text: root.errorText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: "#FF0000"
        font.pixelSize: Typography.subheadline
    }

    Button {
        id: retry
        objectName: "retryButton"
        anchors.horizontalCenter: parent.horizontalCenter
        y: label.y + label.height + 20
        enabled: root.errorEnabled && !root.errorBusy
        topPadding: 8
        bottomPadding: 8
        leftPadding: 12
        rightPadding: 12
        text: "Retry"
        Accessible.name: text

        contentItem: Row {
            spacing: 10
            Item {
                width: 17
                height: 17
                anchors.verticalCenter: parent.verticalCenter
                SymbolIcon {
                    anchors.fill: parent
                    visible: !root.errorBusy
                    name: "arrow.clockwise"
                    size: 17
                    color: Scheme.colors.appForeground
                }
                BusyIndicator {
                    objectName: "retryActivity"
                    anchors.fill: parent
                    visible: root.errorBusy
                    running: visible
                    padding: 0
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: retry.text
                textFormat: Text.PlainText
                color: Scheme.colors.appForeground
                font.pixelSize: Typography.body
                opacity: retry.enabled ? 1 : 0.5
            }
        }
        background: Rectangle {
            radius: 8
            color: Scheme.dark ? Qt.rgba(118 / 255, 118 / 255, 128 / 255, 0.24)
                               : Qt.rgba(118 / 255, 118 / 255, 128 / 255, 0.12)
        }

        onClicked: root.retryRequested()
    }
}
