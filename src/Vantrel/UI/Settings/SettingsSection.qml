// A group of settings rows on a card, with an optional header above it and footer below it. The
// footer is plain text; a section whose footer is the app's own constant with emphasis (<i>, <b>)
// asks for styled text (and may carry links, which it hands on), so text from elsewhere is
// never read as markup.
import QtQuick
import QtQuick.Layouts
import Styleguide

ColumnLayout {
    id: section

    property string header
    property string footer
    property int footerFormat: Text.PlainText
    property color footerColor: Scheme.colors.secondaryLabel
    default property alias rows: card.data

    signal footerLinkActivated(string link)

    // As wide as the page's column, whatever the rows' own widths: a section stretched only by
    // its layout would stay at its implicit width while its rows take theirs from it.
    Layout.fillWidth: true
    Layout.preferredWidth: parent ? parent.width : implicitWidth
    spacing: 6

    Text {
        Layout.fillWidth: true
        Layout.leftMargin: 32
        Layout.rightMargin: 32
        visible: section.header.length > 0
        text: section.header.toUpperCase()
        textFormat: Text.PlainText
        color: Scheme.colors.secondaryLabel
        font.pixelSize: Typography.footnote
    }
    Rectangle {
        Layout.fillWidth: true
        Layout.preferredWidth: section.width - 32
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.preferredHeight: card.implicitHeight
        visible: card.children.length > 0
        radius: 10
        color: Scheme.colors.elevatedBackground

        Column {
            id: card
            anchors { left: parent.left; right: parent.right }
            clip: true
        }
    }
    Text {
        Layout.fillWidth: true
        Layout.leftMargin: 32
        Layout.rightMargin: 32
        visible: section.footer.length > 0
        text: section.footer
        textFormat: section.footerFormat
        wrapMode: Text.Wrap
        color: section.footerColor
        linkColor: Scheme.colors.accentColor
        font.pixelSize: Typography.footnote
        onLinkActivated: link => section.footerLinkActivated(link)
    }
}
