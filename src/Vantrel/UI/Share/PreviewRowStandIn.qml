// A message row for the share preview until the message list's own row is placed there: the author
// in capitals over the message's Markdown.
import QtQuick
import Styleguide
import TVKMarkdown

Column {
    id: row

    property var message
    property var currentUser
    property bool preview: false

    spacing: 6
    bottomPadding: 16

    Text {
        width: row.width
        text: !row.message ? "" : row.message.role === "user" ? (row.currentUser || "You").toUpperCase() : "VANTREL"
        textFormat: Text.PlainText
        font.pixelSize: Typography.footnote
        font.weight: Font.DemiBold
        color: Scheme.colors.secondaryLabel
    }
    MarkdownView {
        width: row.width
        text: row.message ? row.message.text : ""
        plainText: row.message ? !row.message.markdown : true
        dark: Scheme.dark
    }
}
