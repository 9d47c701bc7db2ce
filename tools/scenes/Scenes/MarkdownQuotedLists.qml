import QtQuick
import Styleguide
import TVKMarkdown
import Scenes

// Quotes and lists inside each other: a list in a quote, quotes that start list items, a quote after
// an item's first paragraph, and quotes and lists two deep; an item whose text wraps, breaks and
// goes on in a second paragraph, every line under its first.
Rectangle {
    id: root

    property var fixtures

    color: Scheme.colors.appBackground

    function isReady() {
        return MarkdownScenes.settled(view)
    }

    MarkdownView {
        id: view
        x: 16
        y: 16
        width: parent.width - 32
        dark: Scheme.dark
        Component.onCompleted: viewModel.interContentSpacing = 20
        text: "> - a\n> - b\n>   more\n\n"
              + "- > quoted item\n  > second line\n\n"
              + "1. x\n   > q\n\n"
              + "> 1. Open the **settings** file.\n> 2. Add the `import` line.\n>    - keep it at the top\n\n"
              + "> > A quote in a quote, long enough to wrap onto a second line of the view.\n\n"
              + "- - a list that starts a list item\n\n"
              + "- > a quote in an item, long enough to wrap onto a second line of the view.\n\n"
              + "> - > a quote in a list in a quote\n\n"
              + "2. An item long enough to wrap onto a second line,\\\n   a line after a break\n\n"
              + "   and a second paragraph.\n\n"
              + "Done.\n"
    }
}
