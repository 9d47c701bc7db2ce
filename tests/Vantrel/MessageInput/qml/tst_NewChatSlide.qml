import QtQuick
import QtTest
import ComposerTesting
import Vantrel

TestCase {
    id: test

    name: "NewChatSlide"
    when: windowShown
    visible: true
    width: 390
    height: 844

    Component {
        id: wrapperComponent
        SingleThreadComposer {
            width: test.width
            y: 700
        }
    }
    SignalSpy {
        id: newChats
        signalName: "newChatRequested"
    }

    function make() {
        ComposerTesting.clearTracked()
        const slide = ComposerTesting.makeSlide()
        newChats.clear()
        newChats.target = slide
        return createTemporaryObject(wrapperComponent, test, { logic: ComposerTesting.make(), slide: slide })
    }

    function test_aMouseSlidePastTheLabelStartsOneNewChat() {
        const wrapper = make()
        // From the margin left of the field, outside the text.
        mouseDrag(wrapper, 8, wrapper.height / 2, 250, 0)
        tryCompare(newChats, "count", 1, 1000)
        compare(ComposerTesting.performed, 1)
        compare(ComposerTesting.tracked, ["iOS: Thread: Swipe New Thread"])
        tryCompare(wrapper.slide, "offset", 0)
        wait(150)
        compare(newChats.count, 1)
    }

    function test_aShortSlideStartsNothing() {
        const wrapper = make()
        mouseDrag(wrapper, 8, wrapper.height / 2, 40, 0)
        wait(200)
        compare(newChats.count, 0)
        compare(ComposerTesting.performed, 0)
    }

    function test_aMouseDragOnTheTextSelectsInsteadOfSliding() {
        const wrapper = make()
        wrapper.logic.text = "Some words to select"
        mouseDrag(wrapper.composer.field, 20, 10, 250, 0)
        wait(200)
        compare(newChats.count, 0)
        compare(wrapper.slide.offset, 0)
    }

    function test_theHintEndsAtRest() {
        const wrapper = make()
        wrapper.playNewChatHint()
        compare(wrapper.slide.offset, wrapper.label.implicitWidth + 40)
        compare(wrapper.slide.labelOpacity, 1)
        tryCompare(wrapper.slide, "offset", 0, 1000)
        tryVerify(() => wrapper.composer.transform[0].x === 0 && wrapper.label.opacity === 0, 2000)
        compare(wrapper.label.transform[1].x, 0)
        compare(wrapper.label.transform[0].xScale, 1)
        compare(newChats.count, 0)
    }
}
