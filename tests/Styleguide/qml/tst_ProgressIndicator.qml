import QtQuick
import QtTest
import "Tree.js" as Tree
import Styleguide

TestCase {
    id: testCase
    name: "ProgressIndicator"
    when: windowShown
    // The items made in the tests are its children: shown, so that they lay out and take input.
    visible: true
    width: 200
    height: 100


    Component {
        id: indicatorComponent
        ProgressIndicator {}
    }

    function dots(indicator) {
        return Tree.kids(indicator.children[0]).filter(child => child.width === 4 && child.height === 4)
    }
    function brightestDot(indicator) {
        return Math.max(...dots(indicator).map(dot => dot.opacity))
    }

    // Made and laid out before it was ever in a window, the indicator still shows its dots once it is.
    function test_laidOutBeforeAWindowStillAnimates() {
        const indicator = indicatorComponent.createObject(null)
        indicator.width = 16
        indicator.height = 4
        indicator.parent = testCase
        tryVerify(() => brightestDot(indicator) > 0.5, 2000, "the dots fade in")
        indicator.destroy()
    }

    function test_shownAgainAnimatesAgain() {
        const indicator = createTemporaryObject(indicatorComponent, testCase)
        indicator.visible = false
        wait(100)
        compare(brightestDot(indicator), 0)
        indicator.visible = true
        tryVerify(() => brightestDot(indicator) > 0.5, 2000, "the dots fade in after showing")
    }

    function test_dotsAreSmallSquaresInARow() {
        const indicator = createTemporaryObject(indicatorComponent, testCase)
        const all = dots(indicator)
        compare(all.length, 3)
        compare(indicator.implicitWidth, 16)
        compare(indicator.implicitHeight, 4)
        compare(all[1].x - all[0].x, 6)
        compare(all.map(dot => dot.radius), [0, 0, 0])
    }

    function test_colours() {
        const indicator = createTemporaryObject(indicatorComponent, testCase)
        compare(dots(indicator)[0].color, Scheme.colors.appForeground, "the foreground without a colour")
        indicator.color = "white"
        compare(dots(indicator).map(dot => String(dot.color)), ["#ffffff", "#ffffff", "#ffffff"])
        indicator.color = undefined
        compare(dots(indicator)[2].color.a, 0, "no colour after set-up leaves the dots unfilled")
    }
}
