import QtQuick
import QtTest
import TVKMarkdown
import TVKMarkdownTest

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

    // A view's items in a column whose text item views record what their documents were like at
    // each write.
    Component {
        id: recordingColumnComponent
        Item {
            property alias viewModel: markdown
            property alias itemViews: column
            MarkdownViewModel {
                id: markdown
            }
            ItemViewColumn {
                id: column
                width: 390
                model: markdown.items
                view: markdown
                textDelegate: Component {
                    MarkdownTextItem {
                        property alias writes: writes
                        DocumentWrites {
                            id: writes
                            document: textEdit.textDocument
                        }
                    }
                }
                codeDelegate: Component { MarkdownCodeItem {} }
            }
        }
    }

    TestCase {
        name: "MarkdownView"
        when: windowShown

        function makeView() {
            const view = createTemporaryObject(viewComponent, window)
            verify(view)
            return view
        }

        function itemView(view, index) {
            return view.itemViews.itemAt(index)
        }

        // Shows `height` of the view from `top`; a height of 0: all of it.
        function showArea(view, top, height) {
            view.shownTop = top
            view.shownHeight = height
        }

        // A text item view made for text that is already there (a row that was code before) gets it
        // once it wraps at its width: written earlier, Qt lays the text out a line per break
        // opportunity at width 0, which for a reply of a million letters without a space takes
        // minutes, and again at the width.
        function test_textArrivesAtTheItemWidth() {
            const page = createTemporaryObject(recordingColumnComponent, window)
            page.viewModel.text = "```\nx\n```"
            tryVerify(() => page.viewModel.settled && page.itemViews.kindAt(0) === "code", 2000)
            page.viewModel.text = "abcdefghij".repeat(300)
            tryVerify(() => page.viewModel.settled && page.itemViews.kindAt(0) === "text", 10000)
            const item = page.itemViews.itemAt(0)
            const edit = item.textEdit
            verify(item.writes.textWidths.length > 0)
            for (let i = 0; i < item.writes.textWidths.length; ++i) {
                compare(item.writes.textWidths[i], edit.width - edit.leftPadding - edit.rightPadding)
                verify(item.writes.wrapped[i])
            }
            compare(edit.width, 390)
        }

        // A long text or code builds the scene only for what is in view, as Qt's TextEdit does for a
        // long text set on it: else a reply of a million characters keeps all of its glyphs in the
        // scene. Short again, it is built whole.
        function test_longTextsAreBuiltOnlyInView() {
            const view = makeView()
            view.text = "A paragraph of words.\n\n".repeat(500)
            tryVerify(() => view.viewModel.settled, 10000)
            verify(ItemFlags.observesViewport(itemView(view, 0).textEdit))
            view.text = "A paragraph of words."
            tryVerify(() => view.viewModel.settled && itemView(view, 0).feeder.accessibleText
                      === "A paragraph of words.", 10000)
            verify(!ItemFlags.observesViewport(itemView(view, 0).textEdit))
            view.text = "```\n" + "let x = 1\n".repeat(1200) + "```"
            tryVerify(() => view.viewModel.settled && view.itemViews.kindAt(0) === "code", 10000)
            verify(ItemFlags.observesViewport(itemView(view, 0).textEdit))
        }

        // A long text that is one paragraph is built whole: culling would build the paragraph again,
        // every glyph of it, at each move of the list that takes the view past its edge, while it
        // could leave nothing out. A long text in paragraphs is culled.
        function test_aLongParagraphIsBuiltWhole() {
            const view = makeView()
            view.text = "abcdefghij ".repeat(1200)
            tryVerify(() => view.viewModel.settled && itemView(view, 0).feeder.accessibleText.length > 10000, 10000)
            verify(!ItemFlags.observesViewport(itemView(view, 0).textEdit))
            view.text = "A paragraph of words.\n\n".repeat(20) + "abcdefghij ".repeat(1200)
            tryVerify(() => view.viewModel.settled && itemView(view, 0).feeder.accessibleText.length > 10400, 10000)
            verify(!ItemFlags.observesViewport(itemView(view, 0).textEdit))
            view.text = "A paragraph of words.\n\n".repeat(500) + "abcdefghij ".repeat(1200)
            tryVerify(() => view.viewModel.settled && itemView(view, 0).feeder.accessibleText.length > 20000, 10000)
            verify(ItemFlags.observesViewport(itemView(view, 0).textEdit))
        }

        // A streamed reply keeps the item view at index 0 and adds the code's view after it.
        function test_streamedUpdateKeepsTheFirstItemView() {
            const view = makeView()
            view.streaming = true
            view.text = "First, install the *package*"
            tryVerify(() => view.viewModel.settled, 2000)
            const first = itemView(view, 0)
            verify(first)
            view.text = "First, install the *package*:\n\n```bash\npip install requests\n"
            tryVerify(() => view.viewModel.settled, 2000)
            compare(view.itemViews.count, 2)
            verify(itemView(view, 0) === first)
            compare(first.feeder.accessibleText, "First, install the package:")
            compare(itemView(view, 1).feeder.accessibleText, "bash code block: pip install requests")
        }

        // Accessibility reads each item view's text, and follows it as the reply streams.
        function test_accessibleNameFollowsTheStream() {
            const view = makeView()
            view.streaming = true
            view.text = "Install it"
            tryVerify(() => view.viewModel.settled, 2000)
            const text = itemView(view, 0)
            compare(text.Accessible.name, "Install it")
            view.text = "Install it *now*:\n\n```bash\npip install"
            tryVerify(() => view.viewModel.settled, 2000)
            compare(text.Accessible.name, "Install it now:")
            compare(itemView(view, 1).Accessible.name, "bash code block: pip install")
            view.text += " requests"
            tryVerify(() => view.viewModel.settled, 2000)
            compare(itemView(view, 1).Accessible.name, "bash code block: pip install requests")
            compare(text.Accessible.role, Accessible.StaticText)
        }

        // A tap on a link goes through the link policy: the web and mail open; other schemes are
        // plain text in the reply and open nothing.
        function test_linkTaps_data() {
            return [
                {tag: "https", url: "https://docs.example.test/a", opened: true},
                {tag: "http", url: "http://example.test/", opened: true},
                {tag: "mailto", url: "mailto:help@example.test", opened: true},
                {tag: "data", url: "data:text/plain,cite", opened: false},
                {tag: "file", url: "file:///etc/hosts", opened: false},
                {tag: "javascript", url: "javascript:alert(1)", opened: false},
                {tag: "app scheme", url: "vantrel://new-conversation", opened: false},
            ]
        }
        function test_linkTaps(data) {
            LinkRecorder.clear()
            const view = makeView()
            view.text = "[Linked words here](" + data.url + ") and more"
            tryVerify(() => view.viewModel.settled, 2000)
            const text = itemView(view, 0)
            mouseClick(text.textEdit, 20, text.textEdit.height / 2)
            compare(LinkRecorder.opened, data.opened ? [data.url] : [])
        }

        // The spinner of a loading image stands out from the background of either scheme.
        function test_spinnerIsSeenInBothSchemes_data() {
            return [{tag: "light", dark: false}, {tag: "dark", dark: true}]
        }
        function test_spinnerIsSeenInBothSchemes(data) {
            const view = makeView()
            view.dark = data.dark
            view.text = "![chart](http://127.0.0.1:9/chart.png)"
            tryVerify(() => view.viewModel.settled, 2000)
            const lightness = itemView(view, 0).spinner.palette.dark.hslLightness
            verify(lightness > 0.3 && lightness < 0.7, "lightness " + lightness)
        }

        // An image that cannot be loaded is 100 high and shows the error panel with its retry; its
        // accessibility label is its title.
        function test_failedImageShowsThePanel() {
            const view = makeView()
            view.text = "![chart](http://127.0.0.1:9/chart.png \"Sales chart\")"
            tryVerify(() => view.viewModel.settled, 2000)
            const image = itemView(view, 0)
            compare(image.height, 100)
            compare(image.Accessible.name, "Sales chart")
            tryVerify(() => image.errorPanel.visible, 5000)
            compare(image.height, 100)
        }

        // Empty content is one empty text item, still one line tall.
        function test_emptyItemIsOneLineTall() {
            const view = makeView()
            compare(view.itemViews.count, 1)
            const text = itemView(view, 0)
            verify(text.height > 10)
            verify(view.height >= text.height)
        }

        // An equal text leaves the document alone.
        function test_equalTextWritesNothing() {
            const view = makeView()
            view.plainText = true
            view.text = "same words"
            const text = itemView(view, 0)
            const writes = text.feeder.writes
            view.text = "same words"
            view.viewModel.dark = false
            compare(text.feeder.writes, writes)
        }

        // Code without a highlighting answer yet: the code's own text in the label colour on the code
        // background, never black on black; the accessibility label without a language.
        function test_plainCodeIsReadable_data() {
            return [{tag: "light", dark: false}, {tag: "dark", dark: true}]
        }
        function test_plainCodeIsReadable(data) {
            const view = makeView()
            view.dark = data.dark
            view.text = "```\nplain = 1\n```\n"
            tryVerify(() => view.viewModel.settled, 2000)
            const code = itemView(view, 0)
            compare(code.feeder.accessibleText, "Code block: plain = 1")
            compare(code.textEdit.color, view.viewModel.textColor)
            compare(code.textEdit.color, data.dark ? Qt.color("white") : Qt.color("black"))
            verify(Qt.colorEqual(code.children[0].color, view.viewModel.codeBackground))
            verify(code.textEdit.implicitHeight > 32 + 14)
        }

        // Emoji in a reply show in colour, from the emoji font the text falls back to, not as boxes.
        function test_emojiShowInColour() {
            const view = makeView()
            view.text = "Sunny \u2600\uFE0F and \uD83D\uDE42"
            tryVerify(() => view.viewModel.settled, 2000)
            const item = itemView(view, 0)
            waitForRendering(item)
            const image = grabImage(item)
            let coloured = 0
            for (let x = 0; x < image.width; ++x) {
                for (let y = 0; y < image.height; ++y) {
                    const c = image.pixel(x, y)
                    if (Math.max(c.r, c.g, c.b) - Math.min(c.r, c.g, c.b) > 0.3)
                        ++coloured
                }
            }
            verify(coloured > 20, "coloured pixels: " + coloured)
        }

        // A tab in code is four columns wide, and long lines wrap.
        function test_codeTabIsFourColumns() {
            const view = makeView()
            view.text = "```\n\tx\n    x\n" + "word ".repeat(40) + "\n```\n"
            tryVerify(() => view.viewModel.settled, 2000)
            const edit = itemView(view, 0).textEdit
            fuzzyCompare(edit.positionToRectangle(1).x, edit.positionToRectangle(7).x, 0.5)
            const lastLine = edit.positionToRectangle(edit.length - 1)
            verify(lastLine.y > edit.positionToRectangle(9).y + 14)
        }

        // Code is highlighted once per code and scheme: a streamed update that leaves it unchanged
        // asks nothing, a scheme switch asks once.
        function test_highlightOncePerCodeAndScheme() {
            const view = makeView()
            view.streaming = true
            view.text = "```python\nx = 1\n```\n\nSome"
            tryVerify(() => view.viewModel.settled, 2000)
            const code = itemView(view, 0)
            tryVerify(() => code.feeder.highlighted, 10000)
            compare(code.feeder.highlightRequests, 1)
            view.text = "```python\nx = 1\n```\n\nSome more text"
            tryVerify(() => view.viewModel.settled, 2000)
            verify(itemView(view, 0) === code)
            compare(code.feeder.highlightRequests, 1)
            view.dark = true
            tryVerify(() => code.feeder.highlighted, 10000)
            compare(code.feeder.highlightRequests, 2)
            view.dark = false
            tryVerify(() => code.feeder.highlighted, 10000)
            compare(code.feeder.highlightRequests, 3)
        }

        // A code view's menu is the caller's: with no actions there is none, not an empty one.
        function test_codeWithoutActionsOpensNoMenu() {
            const view = makeView()
            view.text = "```\nx\n```\n"
            tryVerify(() => view.viewModel.settled, 2000)
            const code = itemView(view, 0)
            verify(!code.itemMenu.open(5, 5))
            verify(!code.itemMenu.menu)
        }

        function settledView(text, maxLines) {
            const view = makeView()
            if (maxLines !== undefined)
                view.viewModel.maxLines = maxLines
            view.text = text
            tryVerify(() => view.viewModel.settled, 2000)
            return view
        }

        // The options' spacing holds between item views, also when set after the content.
        function test_spacingBetweenItems() {
            const view = settledView("Before the code.\n\n```\nx = 1\n```\n")
            view.viewModel.interContentSpacing = 20
            const first = view.itemViews.itemAt(0), second = view.itemViews.itemAt(1)
            tryCompare(second, "y", first.y + first.height + 20)
        }

        // maxLines cuts text and code after that many lines (an empty line between paragraphs is one):
        // as tall as the same view holding only those lines; 0 cuts nothing.
        function test_maxLinesCutsTextAndCode_data() {
            return [
                {tag: "text 3", maxLines: 3, text: "one\n\ntwo\n\nthree\n\nfour", cut: "one\n\ntwo"},
                {tag: "text 1", maxLines: 1, text: "one\n\ntwo", cut: "one"},
                {tag: "text 0", maxLines: 0, text: "one\n\ntwo", cut: "one\n\ntwo"},
                {tag: "code 2", maxLines: 2, text: "```\na\nb\nc\nd\n```", cut: "```\na\nb\n```"},
                {tag: "code 0", maxLines: 0, text: "```\na\nb\nc\n```", cut: "```\na\nb\nc\n```"},
            ]
        }
        function test_maxLinesCutsTextAndCode(data) {
            const capped = itemView(settledView(data.text, data.maxLines), 0)
            const whole = itemView(settledView(data.cut), 0)
            // Code is compared highlighted, and leaves no highlighting running behind the test.
            if (capped.feeder.highlighted !== undefined)
                tryVerify(() => capped.feeder.highlighted && whole.feeder.highlighted, 10000)
            compare(capped.height, whole.height)
        }

        // A quote has a bar along its paragraphs, in its indent; a nested quote a second one.
        function test_quoteBars() {
            const text = itemView(settledView("Intro.\n\n> first\n>\n> second\n>\n> > inner"), 0)
            tryCompare(text.feeder.quoteBars, "length", 2)
            const outer = text.feeder.quoteBars[0], inner = text.feeder.quoteBars[1]
            verify(outer.x < inner.x)
            verify(outer.y > 0)
            verify(outer.y + outer.height >= inner.y + inner.height)
            verify(outer.height > 2 * inner.height)
        }

        // A streamed update re-creates no item view: items that stay keep theirs, a grown one is
        // re-fed, and only an item that is new gets a view made.
        function test_unchangedItemsKeepTheirViews() {
            const view = makeView()
            view.streaming = true
            let made = 0
            view.itemViews.itemAdded.connect(() => ++made)
            const start = "Intro.\n\n```\nx = 1\n```\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\nThe tail"
            view.text = start
            tryVerify(() => view.viewModel.settled, 2000)
            compare(view.itemViews.count, 4)
            const before = [0, 1, 2, 3].map(i => view.itemViews.itemAt(i))
            made = 0
            view.text = start + " grows.\n\n```\ny = 2\n```\n"
            tryVerify(() => view.viewModel.settled, 2000)
            compare(view.itemViews.count, 5)
            for (let i = 0; i < 4; ++i)
                verify(view.itemViews.itemAt(i) === before[i], "item view " + i + " was made again")
            compare(made, 1)
            tryVerify(() => itemView(view, 4).feeder.highlighted, 10000)
            tryVerify(() => itemView(view, 1).feeder.highlighted, 10000)
        }

        // A row in the middle that grows moves the rows after it and none before; the rows stay
        // one under the other, the options' spacing apart, and the view is as tall as they are.
        function test_middleRowGrows() {
            const view = settledView("First.\n\n```\na\n```\n\nLast.")
            view.viewModel.interContentSpacing = 8
            const slots = [0, 1, 2].map(i => view.itemViews.itemAt(i))
            const codeHeight = slots[1].height, firstY = slots[0].y, codeY = slots[1].y
            view.text = "First.\n\n```\na\nb\nc\n```\n\nLast."
            tryVerify(() => view.viewModel.settled && slots[1].height > codeHeight, 2000)
            compare([0, 1, 2].map(i => view.itemViews.itemAt(i)), slots)
            compare(slots[0].y, firstY)
            compare(slots[1].y, codeY)
            compare(slots[2].y, slots[1].y + slots[1].height + 8)
            compare(view.implicitHeight, slots[2].y + slots[2].height)
        }

        // A row in the middle that changes class gets an item view of its new class; the item views
        // after it still show their own rows, and follow them as they change.
        function test_middleRowChangesClass() {
            const view = settledView("First.\n\nMiddle.\n\nLast.")
            view.text = "First.\n\n```\nMiddle\n```\n\nLast."
            tryVerify(() => view.viewModel.settled, 2000)
            compare(view.itemViews.count, 3)
            compare(itemView(view, 1).feeder.accessibleText, "Code block: Middle")
            compare(itemView(view, 2).feeder.accessibleText, "Last.")
            view.text = "First.\n\n```\nMiddle\n```\n\nLast, longer."
            tryVerify(() => view.viewModel.settled, 2000)
            compare(itemView(view, 2).feeder.accessibleText, "Last, longer.")
            compare(itemView(view, 1).feeder.accessibleText, "Code block: Middle")
        }

        // Item views near the shown area but outside it leave the scene, keeping their place, their
        // height and their feeding; with no area all are in the scene.
        function test_shownArea() {
            const view = settledView("First.\n\n```\na\n```\n\nLast.")
            tryVerify(() => itemView(view, 1).feeder.highlighted, 10000)
            compare(view.itemViews.count, 3)
            const slots = [0, 1, 2].map(i => view.itemViews.itemAt(i))
            const inScene = () => [0, 1, 2].map(i => view.itemViews.isShown(i))
            compare(inScene(), [true, true, true])
            const heights = slots.map(slot => slot.height)
            // The code block's height: the rows next to it stay made, and leave the scene when the
            // window polishes.
            showArea(view, slots[1].y, slots[1].height)
            tryCompareScene(inScene, [false, true, false])
            compare([0, 1, 2].map(i => view.itemViews.itemAt(i)), slots)
            compare(slots.map(slot => slot.height), heights)
            // A point of the view never falls in a slot that waits outside the scene (a hit test of
            // the message row maps its points into the slots).
            const corner = view.mapToItem(slots[0], 5, 5)
            verify(corner.x < 0 || corner.x >= slots[0].width, "x " + corner.x)
            compare(view.height, view.implicitHeight)
            view.text = "First.\n\n```\na\n```\n\nLast, longer now."
            tryVerify(() => view.viewModel.settled, 2000)
            compare(itemView(view, 2).feeder.accessibleText, "Last, longer now.")
            // A shown area that moves with the end of a growing reply brings its new item views in.
            view.streaming = true
            view.text += "\n\n```\nb\n```"
            tryVerify(() => view.itemViews.count === 4 && view.itemViews.itemAt(3).y > slots[2].y)
            showArea(view, view.itemViews.itemAt(3).y, 1)
            tryVerify(() => view.itemViews.isShown(3))
            tryCompareScene(inScene, [false, false, false])
            showArea(view, 0, 0)
            compare(inScene(), [true, true, true])
            verify(view.itemViews.isShown(3))
        }

        // A move out of the shown area and back within one turn (a list walking down to a row it
        // has not made, and back) keeps the item views in the scene with their nodes; a move that
        // lasts to the frame takes them out.
        function test_aMoveOutAndBackStaysInTheScene() {
            const view = settledView("First.\n\n```\na\n```\n\nLast.")
            const first = view.itemViews.itemAt(0)
            // Out: just below the view, the rows within an area's height of it, so kept.
            const height = view.implicitHeight
            showArea(view, 0, height)
            tryCompareScene(() => [0, 1, 2].map(i => view.itemViews.isShown(i)), [true, true, true])
            let moves = 0
            const counted = () => ++moves
            first.parentChanged.connect(counted)
            showArea(view, height + 1, height)
            showArea(view, 0, height)
            waitForRendering(view)
            compare(moves, 0)
            verify(view.itemViews.isShown(0))
            showArea(view, height + 1, height)
            tryVerify(() => !view.itemViews.isShown(0))
            compare(view.itemViews.itemAt(0), first)
            first.parentChanged.disconnect(counted)
        }

        function tryCompareScene(inScene, expected) {
            tryVerify(() => JSON.stringify(inScene()) === JSON.stringify(expected), 5000,
                      "in the scene: " + JSON.stringify(inScene()))
        }

        // Rows far from the shown area give up their item views and keep their place and height;
        // the views are made again, with their rows' items, when the area comes near. The last
        // row keeps its view, and a released row whose item changes is measured again.
        function test_farRowsAreReleased() {
            // Forty rows: text and code in turn.
            const parts = Array.from({ length: 20 }, (_, i) => "Part " + i + ".\n\n```\ncode " + i + "\n```")
            const view = settledView(parts.join("\n\n"))
            const column = view.itemViews
            compare(column.count, 40)
            const places = Array.from({ length: 40 }, (_, i) => column.itemAt(i).y)
            const heights = Array.from({ length: 40 }, (_, i) => column.itemAt(i).height)
            const height = view.implicitHeight
            const made = () => Array.from({ length: 40 }, (_, i) => column.itemAt(i) !== null)

            showArea(view, 0, 100)
            const kept = made()
            verify(kept[0] && kept[1], kept)
            verify(!kept[20] && !kept[38], kept)
            verify(kept[39], "the last row keeps its view")
            compare(view.implicitHeight, height)

            showArea(view, places[20], 100)
            verify(!made()[0])
            const again = column.itemAt(20)
            verify(again)
            verify(column.isShown(20))
            compare(again.y, places[20])
            compare(again.height, heights[20])
            compare(again.feeder.accessibleText, "Part 10.")
            compare(view.implicitHeight, height)

            // A released row grows to many lines: the view grows by as much.
            parts[1] = "A much longer part. ".repeat(40) + "\n\n```\ncode 1\n```"
            view.text = parts.join("\n\n")
            tryVerify(() => view.viewModel.settled && view.implicitHeight > height + 100, 2000)
            const grown = view.implicitHeight - height
            showArea(view, 0, 400)
            compare(column.itemAt(2).height, heights[2] + grown)
            verify(column.itemAt(2).feeder.accessibleText.startsWith("A much longer part."))
            compare(column.itemAt(3).y, places[3] + grown)
        }

        // Any width holds, down to a point and back, with the shown area narrower than the reply:
        // a width change rewraps rows, which moves others in and out of the made area while the
        // column is still setting its rows' widths.
        function test_anyWidthHolds() {
            const parts = Array.from({ length: 8 }, (_, i) =>
                "Words that wrap at narrow widths, part " + i + ". ".repeat(3)
                + "\n\n| A | B |\n|---|---|\n| cell " + i + " | more |\n\n```\ncode " + i + "\n```")
            const view = settledView(parts.join("\n\n"))
            const column = view.itemViews
            compare(column.count, 24)
            showArea(view, 0, 120)
            const widths = [1, 390, 2, 200, 1, 120, 390, 7, 300, 1, 390]
            for (let round = 0; round < 4; ++round) {
                for (const width of widths) {
                    view.width = width
                    verify(column.itemAt(0), "the first row's view at width " + width)
                    compare(column.itemAt(0).width, width)
                }
            }
            showArea(view, 0, 0)
            for (let i = 0; i < column.count; ++i)
                compare(column.itemAt(i).width, 390)
            // The rows lie one after another again at the full width.
            for (let i = 1; i < column.count; ++i)
                verify(column.itemAt(i).y >= column.itemAt(i - 1).y + column.itemAt(i - 1).height)
        }
    }
}
