// A table item: a bold header row and the body rows, cells of equal width per row with their plain
// text wrapped inside 6 points of padding, rows capped by the options' maxLines, a hairline grey
// grid around and between the cells; "Copy" and drag give the comma-separated text.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import TVKMarkdown

Rectangle {
    id: root

    property MarkdownItemSource source
    property MarkdownViewModel view

    readonly property alias rows: rows
    readonly property alias rowViews: rowViews
    readonly property alias itemMenu: itemMenu
    readonly property real hairline: 1 / Screen.devicePixelRatio

    color: view ? view.contentBackground : "transparent"
    radius: view ? view.cornerRadius : 0
    clip: true
    height: grid.height + (view ? view.tableInsetTop + view.tableInsetBottom : 0)

    Accessible.role: Accessible.Table

    MarkdownTableRows {
        id: rows
        itemData: root.source ? root.source.itemData : undefined
        maxLines: root.view ? root.view.maxLines : 0
    }

    Item {
        id: grid
        x: root.view ? root.view.tableInsetLeft : 0
        y: root.view ? root.view.tableInsetTop : 0
        width: root.width - x - (root.view ? root.view.tableInsetRight : 0)
        height: column.height

        Column {
            id: column
            width: parent.width

            Repeater {
                id: rowViews
                model: rows
                delegate: Row {
                    id: row
                    required property var cells
                    required property bool header
                    required property var wrapsAnywhere
                    required property int index
                    readonly property alias innerLine: innerLine
                    width: column.width

                    // By count, not by the cells: a new list of cells would make every cell view
                    // again, and a streamed row gets one with each event. The cell growing in it
                    // would be laid out anew at every event, and its old view once more at width 0
                    // as it goes; with the count, each view keeps itself and takes its new text.
                    Repeater {
                        model: row.cells.length
                        delegate: Text {
                            required property int index
                            width: row.width / row.cells.length
                            padding: 6
                            wrapMode: row.wrapsAnywhere[index] ? Text.WrapAnywhere : Text.Wrap
                            textFormat: Text.PlainText
                            text: row.cells[index]
                            color: root.view ? root.view.textColor : "black"
                            font.family: root.view ? root.view.tableFont.family : ""
                            font.pixelSize: root.view ? root.view.tableFont.pixelSize : 12
                            font.bold: row.header
                        }
                    }

                    // The inner line under every row but the last.
                    Rectangle {
                        id: innerLine
                        parent: grid
                        visible: row.index < rowViews.count - 1
                        y: row.y + row.height - root.hairline / 2
                        width: grid.width
                        height: root.hairline
                        color: "grey"
                    }
                }
            }
        }

        // The inner lines between the header row's columns.
        Repeater {
            model: Math.max(0, rows.columnCount - 1)
            delegate: Rectangle {
                required property int index
                x: (index + 1) * grid.width / rows.columnCount - root.hairline / 2
                width: root.hairline
                height: grid.height
                color: "grey"
            }
        }

        // The outer edge.
        Rectangle {
            anchors.fill: parent
            color: "transparent"
            border.width: root.hairline
            border.color: "grey"
        }
    }

    ItemMenu {
        id: itemMenu
        anchors.fill: parent
        source: root.source
        view: root.view
    }
}
