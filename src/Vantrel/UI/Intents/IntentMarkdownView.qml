// One reply as a snippet: its inline Markdown styled (emphasis, strong emphasis, inline code, links)
// and its line breaks kept, while lists, headings, quotes, tables and code blocks show as the text
// they are written in. Leading-aligned, inset on all four sides, as wide as it is made. No intent
// result shows it today.
import QtQuick
import Styleguide
import TVKMarkdown
import Vantrel

Item {
    id: root

    property string content

    // The platform's default inset of a snippet's content.
    readonly property real inset: 16

    implicitHeight: reply.implicitHeight + 2 * inset

    InlineMarkdown {
        id: inline
        content: root.content
    }

    // The look of a reply in the message list.
    MessageMarkdownStyle {
        view: reply.viewModel
        dark: root.Scheme.dark
    }

    MarkdownView {
        id: reply
        objectName: "reply"
        x: root.inset
        y: root.inset
        width: root.width - 2 * root.inset
        text: inline.markdown
    }
}
