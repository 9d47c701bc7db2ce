// A text item: the styled text in a read-only TextEdit, written by the feeder from the item (never
// through rich text). No selection here: inside the message list it would fight the list's drag;
// the select-text sheet serves selection. Links go through the link policy.
pragma ComponentBehavior: Bound
import QtQuick
import TVKMarkdown

Rectangle {
    id: root

    property MarkdownItemSource source
    property MarkdownViewModel view

    readonly property alias textEdit: edit
    readonly property alias feeder: feeder

    color: view ? view.contentBackground : "transparent"
    radius: view ? view.cornerRadius : 0
    clip: radius > 0 || (view && view.maxLines > 0)
    height: Math.max(cappedHeight, feeder.oneLineHeight + edit.topPadding + edit.bottomPadding)

    // The text's height, cut after maxLines lines; measured again whenever the text is laid out anew.
    readonly property real cappedHeight: {
        const laidOut = edit.implicitHeight
        if (!view || view.maxLines <= 0)
            return laidOut
        return Math.min(laidOut, edit.topPadding + view.heightOfLines(edit.textDocument, view.maxLines)
                        + edit.bottomPadding)
    }

    // The feeder gives the name.
    Accessible.role: Accessible.StaticText

    // Declared before the TextEdit, so made before it: the feeder writes the text when it is
    // completed, and QML completes the objects of a component in the reverse order it made them, so
    // the TextEdit has its wrap mode and width by then. A text written into it earlier would be laid
    // out at width 0, a line per break opportunity, and again once the width comes.
    MarkdownTextFeeder {
        id: feeder
        document: edit.textDocument
        source: root.source
        view: root.view
        accessible: root.Accessible
    }

    TextEdit {
        id: edit
        width: parent.width
        readOnly: true
        selectByMouse: false
        activeFocusOnPress: false
        wrapMode: TextEdit.Wrap
        color: root.view ? root.view.textColor : "black"
        topPadding: root.view ? root.view.insetTop : 0
        leftPadding: root.view ? root.view.insetLeft : 0
        bottomPadding: root.view ? root.view.insetBottom : 0
        rightPadding: root.view ? root.view.insetRight : 0
        onLinkActivated: link => root.view.openLink(link)

        HoverHandler {
            cursorShape: edit.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
        }
    }

    // Quotes get a bar along their paragraphs, in the quote's indent.
    Repeater {
        model: feeder.quoteBars
        Rectangle {
            required property var modelData
            x: edit.leftPadding + modelData.x
            y: edit.topPadding + modelData.y
            width: 3
            height: modelData.height
            radius: 1.5
            color: edit.color
            opacity: 0.3
        }
    }
}
