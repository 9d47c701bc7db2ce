import QtQuick
import Styleguide
import TVKMarkdown
import Scenes

// A table shown with a cap of three rows (the header and two body rows), as a conversation preview
// shows it, above a table whose cells wrap.
Rectangle {
    id: root

    property var fixtures

    color: Scheme.colors.appBackground

    function isReady() {
        return MarkdownScenes.settled(capped) && MarkdownScenes.settled(wrapped)
    }

    Column {
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 24

        MarkdownView {
            id: capped
            width: parent.width
            dark: Scheme.dark
            Component.onCompleted: viewModel.maxLines = 3
            text: "| Name | Size | Notes |\n|---|--:|---|\n| file-1.txt | 7 KB | generated |\n| file-2.txt | 14 KB | generated |\n| file-3.txt | 21 KB | hidden by the cap |\n"
        }

        MarkdownView {
            id: wrapped
            width: parent.width
            dark: Scheme.dark
            text: "| Step | What happens |\n|---|---|\n| Configure | The build files are written for the toolchain that was found, with every option the project declares |\n| Compile | Each source becomes an object file |\n"
        }
    }
}
