// What a shared picture shows: the conversation preview and under it the footer with the date line and
// the app's logo. The share screen shows it in its card and renders a fresh one into the picture.
import QtQuick
import Styleguide
import Vantrel

Rectangle {
    id: content

    required property ShareMessageViewModel model
    // The row that draws one message (the message list's own row when unset).
    property Component rowDelegate
    // Rows made one per turn of the event loop (content laid out ahead of need).
    property alias stepwise: preview.stepwise
    readonly property alias preview: preview

    color: Scheme.colors.appBackground

    ConversationPreview {
        id: preview
        objectName: "preview"
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: footer.top; margins: 16 }
        model: content.model
        delegate: content.rowDelegate || messageRow
    }

    Component {
        id: messageRow
        MessageRow {}
    }

    Column {
        id: footer
        objectName: "footer"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 16 }
        topPadding: 8
        bottomPadding: 8
        spacing: 8

        Text {
            objectName: "footerText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: content.model.footerText
            textFormat: Text.PlainText
            font.pixelSize: Typography.caption1
            color: Scheme.colors.secondaryLabel
        }
        VectorShape {
            readonly property var logo: Symbols.logo()
            anchors.horizontalCenter: parent.horizontalCenter
            width: 64
            height: logo.width ? 64 * logo.height / logo.width : 64
            vector: logo
            color: Scheme.colors.appForeground
        }
    }
}
