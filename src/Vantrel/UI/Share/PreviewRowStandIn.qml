// A message row for the share preview until the message list's own row is placed there: the author in
// capitals over the message's content. It reads the same properties as that row.
import QtQuick
import Styleguide
import TVKMarkdown

Column {
    id: row

    property string messageId
    property string authorRole
    property string userName
    property url userPictureUrl
    property string displayContent
    property bool displayPlainText
    property bool isFlagged
    property bool isBlocked

    visible: messageId !== ""
    spacing: 6
    bottomPadding: 16

    Text {
        width: row.width
        text: (row.authorRole === "user" ? (row.userName || qsTr("You")) : "Vantrel").toUpperCase()
        textFormat: Text.PlainText
        font.pixelSize: Typography.footnote
        font.weight: Font.DemiBold
        color: Scheme.colors.secondaryLabel
    }
    MarkdownView {
        width: row.width
        text: row.displayContent
        plainText: row.displayPlainText
        dark: Scheme.dark
    }
}
