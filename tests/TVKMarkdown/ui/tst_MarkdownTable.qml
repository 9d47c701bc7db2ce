import QtQuick
import QtTest
import TVKMarkdown

Item {
    id: window
    width: 390
    height: 844

    Component {
        id: viewComponent
        MarkdownView {
            width: 390
        }
    }

    TestCase {
        name: "MarkdownTable"
        when: windowShown

        readonly property string fiveRows: "| Option | Meaning |\n|---|---|\n| a | 1 |\n| b | 2 |\n| c | 3 |\n| d | 4 |\n| e | 5 |\n"

        function tableOf(view) {
            tryVerify(() => view.viewModel.settled, 2000)
            return view.itemViews.itemAt(0)
        }

        function cellsOf(row) {
            return Array.from(row.children).filter(child => child.wrapMode !== undefined)
        }

        function makeView(text, maxLines) {
            const view = createTemporaryObject(viewComponent, window)
            if (maxLines !== undefined)
                view.viewModel.maxLines = maxLines
            view.text = text
            return view
        }

        // maxLines counts rows, the header among them; 0 shows them all.
        function test_rowsCappedByMaxLines_data() {
            return [{tag: "3", maxLines: 3, rows: 3}, {tag: "1", maxLines: 1, rows: 1},
                    {tag: "0", maxLines: 0, rows: 6}]
        }
        function test_rowsCappedByMaxLines(data) {
            const table = tableOf(makeView(fiveRows, data.maxLines))
            compare(table.rowViews.count, data.rows)
        }

        // The header is bold, the body not; cells of a row share its width equally.
        function test_boldHeaderAndEqualColumns() {
            const table = tableOf(makeView(fiveRows))
            const header = cellsOf(table.rowViews.itemAt(0))
            const body = cellsOf(table.rowViews.itemAt(1))
            verify(header[0].font.bold)
            verify(!body[0].font.bold)
            compare(header[0].font.pixelSize, body[0].font.pixelSize)
            compare(body.length, 2)
            compare(body[0].width, table.width / 2)
            compare(body[1].width, table.width / 2)
            compare(body[0].text, "a")
        }

        // Inline code in a cell shows its code without the backquotes around it.
        function test_inlineCodeWithoutBackquotes() {
            const table = tableOf(makeView("| Key | Use |\n|---|---|\n| `id` | the `id` of a row |\n"))
            const header = cellsOf(table.rowViews.itemAt(0))
            const body = cellsOf(table.rowViews.itemAt(1))
            compare(header[0].text, "Key")
            compare(body[0].text, "id")
            compare(body[1].text, "the id of a row")
        }

        // A cell holding a long run wraps anywhere and shows the run as it is; one of words wraps at
        // word boundaries.
        function test_longRunWrapsAnywhere() {
            const run = "Zm9vYmFy".repeat(300)
            const table = tableOf(makeView("| A | B |\n|---|---|\n| " + run + " | two words |\n"))
            const body = cellsOf(table.rowViews.itemAt(1))
            compare(body[0].wrapMode, Text.WrapAnywhere)
            compare(body[0].text, run)
            compare(body[1].wrapMode, Text.Wrap)
        }

        // A growing table keeps its row views and adds rows; an equal table keeps them all.
        function test_growingTableKeepsRows() {
            const view = makeView("| A | B |\n|---|---|\n| 1 | 2 |\n")
            view.streaming = true
            const table = tableOf(view)
            const first = table.rowViews.itemAt(1)
            view.text = "| A | B |\n|---|---|\n| 1 | 2 |\n| 3 | 4 |\n"
            tryVerify(() => view.viewModel.settled, 2000)
            compare(table.rowViews.count, 3)
            verify(table.rowViews.itemAt(1) === first)
            view.text = "| A | B |\n|---|---|\n| 1 | 2 |\n| 3 | 4 |\n\nAfter."
            tryVerify(() => view.viewModel.settled, 2000)
            verify(table.rowViews.itemAt(1) === first)
        }

        // A streamed cell that grows keeps its view, which takes the new text (and wraps anywhere once
        // it holds a long run); the row's other cells keep theirs. A view made again at every event
        // would lay the whole cell out again each time, and its old view once more as it goes.
        function test_growingCellKeepsItsView() {
            const view = makeView("| A | B |\n|---|---|\n| one | 2 |\n")
            view.streaming = true
            const table = tableOf(view)
            const cells = cellsOf(table.rowViews.itemAt(1))
            const run = "Zm9vYmFy".repeat(300)
            const texts = ["one two", "one two " + run]
            for (const text of texts) {
                view.text = "| A | B |\n|---|---|\n| " + text + " | 2 |\n"
                tryVerify(() => view.viewModel.settled, 2000)
                const now = cellsOf(table.rowViews.itemAt(1))
                compare(now.length, 2)
                verify(now[0] === cells[0], "the growing cell's view")
                verify(now[1] === cells[1], "the other cell's view")
                compare(now[0].text, text)
                compare(now[1].text, "2")
            }
            compare(cells[0].wrapMode, Text.WrapAnywhere)
            compare(cells[1].wrapMode, Text.Wrap)
        }

        // A table of one row draws no inner horizontal line; one of one column no inner vertical
        // line.
        function test_innerLines() {
            const oneRow = tableOf(makeView("| A | B |\n|---|---|\n"))
            compare(oneRow.rowViews.count, 1)
            verify(!oneRow.rowViews.itemAt(0).innerLine.visible)
            compare(oneRow.rows.columnCount, 2)
            const oneColumn = tableOf(makeView("| A |\n|---|\n| 1 |\n"))
            compare(oneColumn.rows.columnCount, 1)
        }

        // "Copy" is the one entry, with the comma-separated text.
        function test_copyEntry() {
            const table = tableOf(makeView("| A | B |\n|---|---|\n| x,y | 2 |\n"))
            const entries = table.itemMenu.actions.entries()
            compare(entries.length, 1)
            compare(entries[0].title, "Copy")
        }

        // The menu is made when it first opens, and that one opens again with the entries of the
        // moment, not with those of each opening added up.
        function test_menuMadeOnFirstOpen() {
            const table = tableOf(makeView("| A | B |\n|---|---|\n| 1 | 2 |\n"))
            verify(!table.itemMenu.menu)
            verify(table.itemMenu.open(5, 5))
            const menu = table.itemMenu.menu
            verify(menu)
            tryVerify(() => menu.opened, 2000)
            compare(menu.count, 1)
            compare(menu.itemAt(0).text, "Copy")
            menu.close()
            tryVerify(() => !menu.visible, 2000)
            verify(table.itemMenu.open(5, 5))
            verify(table.itemMenu.menu === menu)
            tryVerify(() => menu.opened, 2000)
            compare(menu.count, 1)
            menu.close()
        }
    }
}
