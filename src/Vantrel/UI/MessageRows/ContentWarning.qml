// The notice under a message the service flagged (orange) or blocked (red): a rounded box tinted
// at 15 % holding a short text with two links, which open through the app's link policy like every
// link of a reply. Inset 16 from the content above and inside the box.
import QtQuick
import Styleguide
import TVKMarkdown
import Vantrel

Item {
    id: root

    // Blocked rather than only flagged.
    property bool blocked
    readonly property alias markdownView: notice
    readonly property alias box: box

    implicitHeight: box.height + 16

    MessageMarkdownStyle {
        id: style
        notice: true
        view: notice.viewModel
        dark: root.Scheme.dark
        blocked: root.blocked
    }

    Rectangle {
        id: box
        objectName: "warningBox"
        y: 16
        width: root.width
        height: notice.implicitHeight + 32
        radius: 6
        color: style.warningBackground
        clip: true

        MarkdownView {
            id: notice
            x: 16
            y: 16
            width: parent.width - 32
            text: "This content may violate our [content policy](https://tarvik.com/docs/usage-policies/content-policy). "
                  + "If you believe this to be in error, please [submit your feedback](https://forms.tarvik.com/content-feedback)"
                  + " \u2014 your input will aid our research in this area."
        }
    }
}
