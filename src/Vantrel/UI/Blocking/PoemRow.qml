// One line of the outage screen's exchange: who speaks and what, as plain text. It stands in for the
// message list's row until that row exists.
import QtQuick
import QtQuick.Layouts
import Styleguide

Rectangle {
    id: row

    property bool fromUser
    property string text

    color: fromUser ? "transparent" : Scheme.colors.elevatedBackground

    implicitHeight: column.implicitHeight + 32

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
        spacing: 4

        Text {
            text: row.fromUser ? "You" : "Vantrel"
            textFormat: Text.PlainText
            color: Scheme.colors.secondaryLabel
            font.pixelSize: Typography.footnote
            font.weight: Font.DemiBold
        }
        Text {
            id: body
            objectName: "poemText"
            Layout.fillWidth: true
            text: row.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Scheme.colors.label
            font.pixelSize: Typography.body
        }
    }
}
