import QtQuick
import Styleguide
import TVKMarkdown
import Scenes

// Arabic among English in a reply: emphasised Arabic words (the italic faces have no Arabic letters),
// lists whose items begin with an Arabic word, and a list in Arabic.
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
        text: "*\u0645\u0631\u062D\u0628\u0627* world, ***\u0645\u0631\u062D\u0628\u0627*** in bold italic, *Latin italic*.\n\n"
              + "- An English item first\n- \u0645\u0631\u062D\u0628\u0627 then English\n- English again\n\n"
              + "Then:\n\n"
              + "- \u0645\u0631\u062D\u0628\u0627 then English\n- English after it\n\n"
              + "1. \u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645\n2. \u0634\u0643\u0631\u0627\n"
    }
}
