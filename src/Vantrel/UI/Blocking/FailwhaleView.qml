// The service is down: its message in red, a short exchange with the assistant (a poem that scrolls
// on a short window while the rest stays), "Try Again" for one new check, and the service's link
// when it sent one.
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Styleguide
import Vantrel

BlockingScreen {
    id: screen

    property string message
    property string buttonTitle
    property url buttonUrl

    signal retry()

    Component.onCompleted: screen.screens.shown(BlockingScreens.Failwhale)

    Item { Layout.fillHeight: true; Layout.maximumHeight: 24 }
    Text {
        objectName: "message"
        Layout.fillWidth: true
        text: screen.message.length > 0 ? screen.message : "Vantrel is currently down."
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: Scheme.colors.systemRed
        font.pixelSize: Typography.body
        font.weight: Font.Bold
    }
    Item { Layout.preferredHeight: 8 }
    ScrollView {
        id: poemArea
        objectName: "poem"
        Layout.fillWidth: true
        Layout.fillHeight: true
        contentWidth: availableWidth
        clip: true

        Item {
            width: poemArea.availableWidth
            implicitHeight: Math.max(poemColumn.implicitHeight, poemArea.availableHeight)

            Column {
                id: poemColumn
                objectName: "poemColumn"
                anchors.centerIn: parent
                width: Math.min(parent.width, 500)

                // Two messages of no conversation, shown as the conversation shows its own; the ids
                // only mark the rows as holding a message.
                MessageRow {
                    objectName: "poemPrompt"
                    width: parent.width
                    messageId: "outage-prompt"
                    authorRole: "user"
                    modelFamily: "qrm3_5"
                    displayContent: screen.screens.poemPrompt
                    displayPlainText: true
                }
                MessageRow {
                    objectName: "poemVerse"
                    width: parent.width
                    messageId: "outage-poem"
                    authorRole: "assistant"
                    modelFamily: "qrm4"
                    displayContent: screen.screens.poem
                    displayPlainText: true
                }
            }
        }
    }
    Item { Layout.preferredHeight: 8 }
    RoundedButton {
        objectName: "tryAgain"
        Layout.fillWidth: true
        text: "Try Again"
        onClicked: screen.retry()
    }
    RoundedButton {
        objectName: "link"
        Layout.fillWidth: true
        visible: String(screen.buttonUrl).length > 0
        text: screen.buttonTitle.length > 0 ? screen.buttonTitle : "Find out more"
        onClicked: screen.screens.openServiceLink(screen.buttonUrl)
    }
}
