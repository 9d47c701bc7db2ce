// The message list and composer until the message list's own view exists: the messages as plain
// text under their authors, a field that sends with Return, and Stop while a reply streams.
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Styleguide
import Vantrel

Item {
    id: view

    required property MessagesStandIn viewModel
    readonly property bool streaming: viewModel ? viewModel.isStreaming : false
    property bool focusRequested: false

    signal focusServed()

    onFocusRequestedChanged: {
        if (focusRequested) {
            field.forceActiveFocus()
            view.focusServed()
        }
    }

    ListView {
        id: list
        objectName: "messageList"
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: composer.top }
        topMargin: 72
        clip: true
        spacing: 12
        model: view.viewModel ? view.viewModel.texts.length : 0
        onCountChanged: positionViewAtEnd()
        delegate: Column {
            required property int index
            x: 16
            width: list.width - 32
            spacing: 2
            Text {
                text: view.viewModel.authors[index] || ""
                textFormat: Text.PlainText
                color: Scheme.colors.secondaryLabel
                font.pixelSize: Typography.footnote
                font.weight: Font.DemiBold
            }
            Text {
                objectName: "messageText"
                width: parent.width
                text: view.viewModel.texts[index] || ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Scheme.colors.textMessageBot
                font.pixelSize: Typography.body
            }
        }
    }

    RowLayout {
        id: composer
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 12 }
        spacing: 8
        TextField {
            id: field
            objectName: "composerField"
            Layout.fillWidth: true
            placeholderText: "Message"
            color: Scheme.colors.label
            placeholderTextColor: Scheme.colors.secondaryLabel
            font.pixelSize: Typography.body
            background: Rectangle {
                radius: 18
                color: Scheme.colors.backgroundInputDeselected
                border.color: Scheme.colors.inputMessageBorder
            }
            leftPadding: 14
            rightPadding: 14
            topPadding: 9
            bottomPadding: 9
            onAccepted: send.clicked()
        }
        RoundedButton {
            id: send
            objectName: view.streaming ? "stopButton" : "sendButton"
            padding: 10
            text: view.streaming ? "Stop" : "Send"
            onClicked: {
                if (view.streaming) {
                    view.viewModel.stop()
                } else {
                    view.viewModel.submit(field.text)
                    field.text = ""
                }
            }
        }
    }
}
