import QtQuick
import Styleguide
import TVKMarkdown
import Scenes

// Images of a reply: one loaded, one whose host has not answered yet, and one the host does not have
// (the error panel with its retry).
Rectangle {
    id: root

    property var fixtures

    color: Scheme.colors.appBackground

    // The picture waits for the image and the highlighted code.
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
        text: "The weekly totals:\n\n"
              + "![Weekly totals](" + MarkdownScenes.chart() + " \"Weekly totals\")\n\n"
              + "Still on its way:\n\n"
              + "![Monthly totals](" + MarkdownScenes.pending() + " \"Monthly totals\")\n\n"
              + "No longer there:\n\n"
              + "![Yearly totals](" + MarkdownScenes.missing() + " \"Yearly totals\")\n"
    }
}
