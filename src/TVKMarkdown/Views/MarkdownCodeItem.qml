// A code item: the code on its block background, highlighted when the highlighter answers and plain
// in the monospaced font until then; the caller's menu on press-and-hold or right click, and a drag
// of the code.
import QtQuick
import TVKMarkdown

Rectangle {
    id: root

    property MarkdownItemSource source
    property MarkdownViewModel view

    readonly property alias textEdit: edit
    readonly property alias feeder: feeder
    readonly property alias itemMenu: itemMenu

    color: view ? view.contentBackground : "transparent"
    radius: view ? view.cornerRadius : 0
    clip: true
    height: block.height

    // The feeder gives the name.
    Accessible.role: Accessible.StaticText

    // Before the TextEdit, as in the text item: it writes once the TextEdit has its wrap mode and
    // width.
    MarkdownCodeFeeder {
        id: feeder
        document: edit.textDocument
        source: root.source
        view: root.view
        accessible: root.Accessible
    }

    Rectangle {
        id: block
        width: parent.width
        // Cut after maxLines lines; measured again whenever the code is laid out anew.
        height: {
            const laidOut = edit.implicitHeight
            if (!root.view || root.view.maxLines <= 0)
                return laidOut
            return Math.min(laidOut, edit.topPadding + root.view.heightOfLines(edit.textDocument, root.view.maxLines)
                            + edit.bottomPadding)
        }
        radius: root.radius
        color: root.view ? root.view.codeBackground : "transparent"

        TextEdit {
            id: edit
            width: parent.width
            readOnly: true
            selectByMouse: false
            activeFocusOnPress: false
            wrapMode: TextEdit.Wrap
            color: root.view ? root.view.textColor : "black"
            font.family: "monospace"
            font.pixelSize: 14
            // A tab is four columns of the code font, as code is usually indented.
            tabStopDistance: 4 * codeMetrics.advanceWidth(" ")
            topPadding: (root.view ? root.view.insetTop : 0) + 16
            leftPadding: root.view ? root.view.insetLeft : 0
            bottomPadding: (root.view ? root.view.insetBottom : 0) + 16
            rightPadding: root.view ? root.view.insetRight : 0
        }
        FontMetrics {
            id: codeMetrics
            font: edit.font
        }
    }

    ItemMenu {
        id: itemMenu
        anchors.fill: parent
        source: root.source
        view: root.view
    }
}
