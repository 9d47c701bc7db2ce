import QtQuick
import QtTest
import RowTesting
import Vantrel

TestCase {
    id: test

    name: "MessageRow"
    when: windowShown
    visible: true
    width: 390
    height: 844

    Component {
        id: rowComponent
        MessageRow {
            width: test.width
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    function make(properties) {
        return createTemporaryObject(rowComponent, test, properties)
    }

    function assistant(extra) {
        const p = { messageId: "a1", authorRole: "assistant", modelFamily: "qrm4", displayContent: "Hello **there**" }
        for (const key in extra)
            p[key] = extra[key]
        return p
    }

    function near(a, b) {
        return Math.abs(a.r - b.r) < 0.01 && Math.abs(a.g - b.g) < 0.01 && Math.abs(a.b - b.b) < 0.01
            && Math.abs(a.a - b.a) < 0.01
    }

    function test_headerVariants_data() {
        return [
            { tag: "assistant", props: { authorRole: "assistant", modelFamily: "qrm4" },
              name: "VANTREL", icon: "logo", radius: 10, padding: 4, background: "#AF52DE" },
            { tag: "assistant, other family", props: { authorRole: "assistant", modelFamily: "qrm3_5" },
              name: "VANTREL", icon: "logo", radius: 10, padding: 4, background: "#34C759" },
            { tag: "user with a name", props: { authorRole: "user", userName: "Ada",
                                                userPictureUrl: "file:///nowhere/ada.png" },
              name: "ADA", icon: "remote", radius: 10, padding: 0, background: "#AAAAAA",
              url: "file:///nowhere/ada.png" },
            { tag: "user without a name", props: { authorRole: "user" },
              name: "ME", icon: "remote", radius: 10, padding: 0, background: "#AAAAAA", url: "" },
            { tag: "plug-in output", props: { authorRole: "assistant", pluginName: "Weather Desk",
                                              pluginLogoUrl: "file:///nowhere/logo.png" },
              name: "WEATHER DESK", icon: "pluginLogo", radius: 6, padding: 0, background: "#FFFFFF",
              url: "file:///nowhere/logo.png", logoSize: 20 },
            { tag: "browser", props: { authorRole: "browseQuery" },
              name: "BROWSER", icon: "none", radius: 10, padding: 0, background: "#34C759" },
            { tag: "code runner", props: { authorRole: "quorlinResult" },
              name: "CODE RUNNER", icon: "none", radius: 10, padding: 0, background: "#FF9500" },
        ]
    }
    function test_headerVariants(data) {
        const props = { messageId: "m", displayContent: "x" }
        for (const key in data.props)
            props[key] = data.props[key]
        const row = make(props)
        const header = row.header.model
        compare(findChild(row, "authorName").text, data.name)
        compare(header.icon, data.icon)
        compare(findChild(row, "iconBackground").radius, data.radius)
        compare(findChild(row, "iconBackground").width, 20)
        compare(header.iconPadding, data.padding)
        verify(near(findChild(row, "iconBackground").color, Qt.color(data.background)),
               findChild(row, "iconBackground").color)
        compare(findChild(row, "assistantLogo").visible, data.icon === "logo")
        compare(findChild(row, "remoteIcon").visible, data.icon === "remote" || data.icon === "pluginLogo")
        // Only a plug-in's logo takes the logo path; a user's picture stays a cropped reply image.
        if (data.icon === "remote" || data.icon === "pluginLogo")
            compare(findChild(row, "remoteIcon").logoSize, data.logoSize ?? 0)
        if (data.url !== undefined)
            compare(findChild(row, "remoteIcon").url.toString(), data.url)
    }

    // A pooled row re-bound to another message keeps nothing of the first one.
    function test_reboundRowShowsOnlyTheNewMessage() {
        const row = make({ messageId: "u1", authorRole: "user", userName: "Ada",
                           userPictureUrl: "file:///nowhere/ada.png", displayContent: "Hi",
                           displayPlainText: true, isFlagged: true })
        tryVerify(() => row.markdownView.viewModel.settled)
        verify(row.warning.visible)
        row.messageId = "a2"
        row.authorRole = "assistant"
        row.userName = ""
        row.userPictureUrl = ""
        // The kind before the text, as the list writes them.
        row.displayPlainText = false
        row.displayContent = "## Answer"
        row.isFlagged = false
        compare(findChild(row, "authorName").text, "VANTREL")
        compare(findChild(row, "remoteIcon").url.toString(), "")
        verify(!row.warning.visible)
        compare(row.markdownView.viewModel.text, "## Answer")
        verify(!row.markdownView.viewModel.plainText)
    }

    // A settled message shows its content in the message look as its row is made or re-bound to it,
    // with the height of that content: no empty view, nor the previous message's, under its header
    // until a compile lands.
    function test_aSettledMessageShowsAtOnce_data() {
        return [ { tag: "new row", rebound: false }, { tag: "re-bound row", rebound: true } ]
    }
    function test_aSettledMessageShowsAtOnce(data) {
        const text = "## Lamps\n\nA **clockwork** drive turns the lens.\n\n```\nwind(hours: 4)\n```\n\nEnd."
        const row = make(assistant({ displayContent: data.rebound ? "Hello" : text }))
        const view = row.markdownView.viewModel
        if (data.rebound) {
            tryVerify(() => view.settled)
            row.messageId = "a2"
            row.displayContent = text
        }
        verify(view.settled)
        compare(row.markdownView.itemViews.count, 3)
        compare(view.insetLeft, 40)
        verify(row.markdownView.implicitHeight > 100, row.markdownView.implicitHeight)
    }

    // A reply's events can come several to a frame: its Markdown view gets the first at once and,
    // of the rest, only the latest, on the next frame.
    function test_oneContentUpdatePerFrame() {
        const row = make(assistant({ displayContent: "One", isStreaming: true }))
        const view = row.markdownView.viewModel
        waitForRendering(row)
        const updates = createTemporaryObject(spyComponent, test, { target: view, signalName: "contentChanged" })
        row.displayContent = "One two"
        row.displayContent = "One two three"
        row.displayContent = "One two three four"
        compare(view.text, "One two")
        tryCompare(view, "text", "One two three four")
        compare(updates.count, 2)
    }

    // A row bound to another message in the frame it was fed shows the new message at once, whatever
    // the order its properties come in.
    function test_anotherMessageIsFedAtOnce_data() {
        return [ { tag: "id first", idFirst: true }, { tag: "content first", idFirst: false } ]
    }
    function test_anotherMessageIsFedAtOnce(data) {
        const row = make(assistant({ displayContent: "One", isStreaming: true }))
        waitForRendering(row)
        row.displayContent = "One two"
        if (data.idFirst)
            row.messageId = "a2"
        row.displayContent = "Another"
        if (!data.idFirst)
            row.messageId = "a2"
        compare(row.markdownView.viewModel.text, "Another")
    }

    // The awaited reply's stand-in (a plain-text typing dot) gives way to the reply's first Markdown
    // in the row it held: the view gets the new text and its kind in one update, never the text as
    // plain text first. A change of kind alone reaches the view by the next frame.
    function test_standInGivesWayToTheReplyInOneUpdate() {
        const row = make(assistant({ messageId: "stand-in", displayContent: "\u25CF", displayPlainText: true }))
        const view = row.markdownView.viewModel
        waitForRendering(row)
        verify(view.plainText)
        const updates = createTemporaryObject(spyComponent, test, { target: view, signalName: "contentChanged" })
        row.messageId = "a2"
        row.isStreaming = true
        row.displayPlainText = false
        row.displayContent = "Hello **there**"
        compare(updates.count, 1)
        compare(view.text, "Hello **there**")
        verify(!view.plainText)
        waitForRendering(row)
        compare(updates.count, 1)

        row.displayPlainText = true
        tryVerify(() => view.plainText)
        compare(updates.count, 2)
        compare(view.text, "Hello **there**")
    }

    // A row whose message cannot be found is empty and takes no height.
    function test_missingMessageHasNoHeight() {
        const row = make({ messageId: "", displayContent: "stale", isBlocked: true })
        compare(row.implicitHeight, 0)
        verify(!row.visible)
        compare(findChild(row, "authorName").text, "")
        verify(!row.warning.visible)
        row.messageId = "a1"
        verify(row.implicitHeight > 0)
    }

    function test_warningColours_data() {
        return [
            { tag: "flagged", flagged: true, blocked: false, colour: "#FF9500" },
            { tag: "blocked", flagged: false, blocked: true, colour: "#E5352B" },
            { tag: "both", flagged: true, blocked: true, colour: "#E5352B" },
        ]
    }
    function test_warningColours(data) {
        const row = make(assistant({ isFlagged: data.flagged, isBlocked: data.blocked }))
        verify(row.warning.visible)
        const box = findChild(row.warning, "warningBox")
        const expected = Qt.color(data.colour)
        verify(near(box.color, Qt.rgba(expected.r, expected.g, expected.b, 0.15)), box.color)
        compare(box.radius, 6)
        // The same notice for both.
        verify(row.warning.markdownView.text.startsWith("This content may violate our [content policy]("))
        row.isFlagged = false
        row.isBlocked = false
        verify(!row.warning.visible)
    }

    // The notice's links open through the link policy like every link of a reply: its own two web
    // pages open, a scheme the policy refuses does not.
    function test_noticeLinksGoThroughTheLinkPolicy() {
        const row = make(assistant({ isFlagged: true }))
        const view = row.warning.markdownView.viewModel
        RowTesting.openedLinks = []
        const links = view.text.match(/\]\(([^)]+)\)/g).map(link => link.slice(2, -1))
        compare(links.length, 2)
        for (const link of links)
            verify(view.openLink(link), link)
        compare(RowTesting.openedLinks, links)
        for (const refused of ["data:text/plain,x", "javascript:alert(1)", "file:///etc/passwd"])
            verify(!view.openLink(refused), refused)
        compare(RowTesting.openedLinks.length, 2)
    }

    function test_contentInTheMessageLook() {
        const row = make(assistant({ displayContent: "Plain *text*", displayPlainText: true }))
        const view = row.markdownView.viewModel
        verify(view.plainText)
        compare(view.insetLeft, 40)
        compare(view.insetRight, 28)
        compare(view.cornerRadius, 0)
        compare(view.tableInsetLeft, 10)
        compare(view.interContentSpacing, 20)
    }

    readonly property var replyEntries: [
        { action: 1, title: "Copy", symbol: "doc.on.doc" },
        { action: 5, title: "Select Text", symbol: "selection.pin.in.out" },
        { action: 2, title: "Regenerate Response", symbol: "arrow.triangle.2.circlepath" },
    ]

    // The menu shows the host's entries of the moment, in its order; choosing one hands it back for
    // the message the menu was opened on, with no code block.
    function test_menuShowsTheHostsEntries() {
        const host = RowTesting.makeHost()
        host.offer("m1", replyEntries)
        const row = make({ messageId: "m1", authorRole: "assistant", displayContent: "Done", actions: host })
        const menu = row.openMenu(100, 20)
        verify(menu)
        tryVerify(() => menu.opened)
        const titles = []
        for (let i = 0; i < menu.count; ++i)
            titles.push(menu.itemAt(i).text)
        compare(titles, ["Copy", "Select Text", "Regenerate Response"])
        row.messageId = "m2" // re-bound while the menu is open
        menu.itemAt(2).triggered()
        compare(host.performed, ["2 m1 null"])
    }

    function test_menuEntriesPerMessage_data() {
        return [
            { tag: "user", role: "user", complete: true, text: "Hi", streaming: false,
              titles: ["Copy", "Select Text", "Share"] },
            { tag: "complete reply", role: "assistant", complete: true, text: "Done", streaming: false,
              titles: ["Copy", "Select Text", "Regenerate Response", "Good Response", "Bad Response", "Share"] },
            { tag: "streaming reply", role: "assistant", complete: false, text: "Part", streaming: true,
              titles: ["Copy", "Select Text", "Good Response", "Bad Response", "Share", "Stop Generating"] },
            { tag: "typing", role: "assistant", complete: false, text: "\u2B24", streaming: true,
              titles: ["Stop Generating"] },
        ]
    }
    function test_menuEntriesPerMessage(data) {
        const host = RowTesting.makeHost()
        host.offerAsTheListDoes("m1", data.role, data.complete, data.text, data.streaming)
        const row = make({ messageId: "m1", authorRole: data.role, displayContent: data.text, actions: host })
        const menu = row.openMenu(100, 20)
        verify(menu)
        const titles = []
        for (let i = 0; i < menu.count; ++i)
            titles.push(menu.itemAt(i).text)
        compare(titles, data.titles)
        menu.close()
    }

    function test_noHostOrNoActionNoMenu() {
        verify(!make(assistant({})).openMenu(100, 20))
        const host = RowTesting.makeHost()
        host.offer("a1", [])
        verify(!make(assistant({ actions: host })).openMenu(100, 20))
    }

    function test_rightClickOpensTheMenu() {
        const host = RowTesting.makeHost()
        host.offer("a1", replyEntries)
        const row = make(assistant({ actions: host }))
        tryVerify(() => row.markdownView.viewModel.settled)
        mouseClick(row, 100, 20, Qt.RightButton)
        tryVerify(() => findChild(row, "messageMenu") !== null && findChild(row, "messageMenu").opened)
        findChild(row, "messageMenu").close()
    }

    // On a code block the block's own menu opens, not the message's.
    function test_codeBlockKeepsItsOwnMenu() {
        const host = RowTesting.makeHost()
        host.offer("a1", replyEntries)
        const row = make(assistant({ actions: host, displayContent: "Look:\n\n```js\nlet x = 1\n```" }))
        tryVerify(() => row.markdownView.viewModel.settled)
        const code = row.markdownView.itemViews.itemAt(1)
        compare(row.markdownView.itemViews.kindAt(1), "code")
        const p = code.mapToItem(row, 10, 10)
        verify(!row.openMenu(p.x, p.y))
        verify(row.openMenu(100, 20))
        findChild(row, "messageMenu").close()
        // The highlighter answers before the row goes.
        tryVerify(() => code.feeder.highlighted)
    }

    // A code block's own menu carries the message actions the host offers, and hands the block's
    // code with the chosen one; a text item carries none.
    function test_codeBlockMenuCarriesTheMessageActions() {
        const host = RowTesting.makeHost()
        host.offerAsTheListDoes("a1", "assistant", true, "x", false)
        const row = make(assistant({ actions: host, displayContent: "Look:\n\n```js\nlet x = 1\n```" }))
        tryVerify(() => row.markdownView.viewModel.settled)
        const code = row.markdownView.itemViews.itemAt(1)
        tryVerify(() => code.feeder.highlighted)
        const actions = withProperty(code, "actions").actions
        const titles = actions.entries().map(entry => entry.title)
        compare(titles.slice(0, 6), ["Copy", "Select Text", "Regenerate Response", "Good Response",
                                     "Bad Response", "Share"])
        actions.trigger(titles.indexOf("Regenerate Response"))
        compare(host.performed, ["2 a1 let x = 1"])
        const text = row.markdownView.itemViews.itemAt(0)
        verify(!withProperty(text, "actions"))
    }

    // The first object under item (itself included) with a property of that name.
    function withProperty(item, name) {
        if (item[name] !== undefined && item[name] !== null)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = withProperty(item.children[i], name)
            if (found)
                return found
        }
        return null
    }
}
