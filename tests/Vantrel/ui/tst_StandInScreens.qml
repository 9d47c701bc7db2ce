import QtQuick
import QtTest
import Vantrel

TestCase {
    id: test

    name: "StandInScreens"
    when: windowShown
    // The screens made in the tests are its children: shown, so that they lay out and draw.
    visible: true
    width: 390
    height: 844

    Component {
        id: standIn
        StandInScreen {
            width: test.width
            height: test.height
        }
    }
    Component {
        id: progress
        StartupProgressView {
            width: test.width
            height: test.height
        }
    }
    SignalSpy {
        id: actions
        signalName: "action"
    }

    function texts(item) {
        let result = []
        if (!item.visible)
            return result
        if (item.textFormat !== undefined && item.text.length > 0)
            result.push(item.text)
        for (let i = 0; i < item.children.length; ++i)
            result = result.concat(texts(item.children[i]))
        return result
    }

    function test_actionsShowOnlyWithTheirTitles_data() {
        return [
            { tag: "none", action: "", secondary: "", shown: ["loggedIn"] },
            { tag: "one", action: "Sign out", secondary: "", shown: ["loggedIn", "Sign out"] },
            { tag: "both", action: "Try again", secondary: "Status page", shown: ["loggedIn", "Try again", "Status page"] },
        ]
    }
    function test_actionsShowOnlyWithTheirTitles(data) {
        const screen = createTemporaryObject(standIn, test, { heading: "loggedIn", actionTitle: data.action,
                                                              secondaryActionTitle: data.secondary })
        waitForRendering(screen)
        compare(texts(screen), data.shown)
    }

    function test_actionClicksUnlessDisabled() {
        const screen = createTemporaryObject(standIn, test, { heading: "failwhale", actionTitle: "Try again" })
        actions.clear()
        actions.target = screen
        const button = findChild(screen, "action")
        mouseClick(button)
        compare(actions.count, 1)
        screen.actionEnabled = false
        mouseClick(button)
        compare(actions.count, 1)
    }

    // A long message wraps inside the screen's margins instead of running off its edges.
    function test_longDetailStaysInside() {
        const detail = "Vantrel is down for maintenance while we move to new servers. Back in a few minutes, "
                     + "with everything you wrote still there."
        const screen = createTemporaryObject(standIn, test, { heading: "failwhale", detail: detail,
                                                              actionTitle: "Try again" })
        waitForRendering(screen)
        let label = null
        const column = findChild(screen, "action").parent
        for (let i = 0; i < column.children.length; ++i) {
            if (column.children[i].text === detail)
                label = column.children[i]
        }
        verify(label !== null)
        verify(label.lineCount > 1)
        const left = label.mapToItem(screen, 0, 0).x
        verify(left >= 24, "left edge " + left)
        verify(left + label.width <= screen.width - 24, "right edge " + (left + label.width))
    }

    function test_darkAndLightDiffer() {
        const light = createTemporaryObject(standIn, test, { heading: "sunset", dark: false })
        const dark = createTemporaryObject(standIn, test, { heading: "sunset", dark: true })
        verify(!Qt.colorEqual(light.color, dark.color))
    }

    function test_progressViewShowsItsLine() {
        const view = createTemporaryObject(progress, test, { text: "Updating your app..." })
        waitForRendering(view)
        compare(texts(view), ["Updating your app..."])
    }
}
