import QtQuick
import QtTest
import ComposerTesting
import Vantrel

TestCase {
    id: test

    name: "SuggestionStrip"
    when: windowShown
    visible: true
    width: 390
    height: 844

    Component {
        id: stripComponent
        SuggestionStrip {
            width: test.width
            y: 600
        }
    }
    SignalSpy {
        id: submitted
        signalName: "submitted"
    }
    SignalSpy {
        id: closed
        signalName: "closed"
    }

    // The owner's suggestions, as the view model keeps them.
    readonly property var ownerSuggestions: ["Write a haiku about tea", "Shorter", "Explain like I am five"]

    function make() {
        ComposerTesting.clearTracked()
        const model = ComposerTesting.makeStrip()
        model.setSuggestions(ownerSuggestions)
        for (const spy of [submitted, closed]) {
            spy.clear()
            spy.target = model
        }
        return createTemporaryObject(stripComponent, test, { model: model })
    }

    function test_aDoubleClickedSuggestionSubmitsOnce() {
        const strip = make()
        const second = findChild(strip, "suggestion1")
        tryCompare(second, "opacity", 1, 3000)
        mouseDoubleClickSequence(second)
        compare(submitted.count, 1)
        compare(submitted.signalArguments[0][0], "Shorter")
        compare(ComposerTesting.tracked, ["iOS: Thread: Accept Suggestion"])
    }

    function test_buttonsKeepTheirWidths() {
        const strip = make()
        verify(findChild(strip, "suggestion1").width >= 80)
        verify(findChild(strip, "suggestion0").width <= 260)
    }

    function test_closingDropsOnlyTheLocalList() {
        const strip = make()
        // The close button comes in first, like the suggestions.
        const close = findChild(strip, "hideSuggestions")
        tryCompare(close, "opacity", 1, 3000)
        mouseClick(close)
        compare(ComposerTesting.tracked, ["iOS: Thread: Clear Suggestions"])
        compare(closed.count, 0)
        tryCompare(closed, "count", 1, 1000)
        compare(strip.model.texts, [])
        verify(!strip.visible)
        compare(ownerSuggestions.length, 3)
    }
}
