import QtQuick
import QtTest
import ComposerTesting
import Vantrel

TestCase {
    id: test

    name: "FullScreenComposer"
    when: windowShown
    visible: true
    width: 390
    height: 844

    Component {
        id: composerComponent
        Composer {
            width: test.width
            y: 700
        }
    }
    Component {
        id: fullScreenComponent
        FullScreenComposer {
            width: test.width
            height: test.height
        }
    }
    SignalSpy {
        id: sent
        signalName: "sendRequested"
    }
    SignalSpy {
        id: collapsed
        signalName: "collapseRequested"
    }

    // The owner as the message list will be: a send empties the text and closes the screen.
    function open(text) {
        const logic = ComposerTesting.make()
        logic.text = text
        sent.clear()
        sent.target = logic
        const composer = createTemporaryObject(composerComponent, test, { logic: logic })
        const screen = createTemporaryObject(fullScreenComponent, test, { logic: logic })
        collapsed.clear()
        collapsed.target = screen
        logic.sendRequested.connect(() => {
            logic.text = ""
            screen.visible = false
        })
        return { logic: logic, composer: composer, screen: screen }
    }

    function test_editsShowInBothPlaces() {
        const t = open("First line\nsecond\nthird")
        compare(t.screen.field.text, "First line\nsecond\nthird")
        t.screen.field.forceActiveFocus()
        t.screen.field.cursorPosition = t.screen.field.length
        keyClick("!")
        compare(t.composer.field.text, "First line\nsecond\nthird!")
        t.composer.field.text = "Changed below"
        compare(t.screen.field.text, "Changed below")
    }

    function test_sendSubmitsTheTextAsTypedAndCloses() {
        const t = open("  A long prompt\nwith lines  ")
        mouseClick(findChild(t.screen, "fullScreenSendButton"))
        compare(sent.count, 1)
        compare(sent.signalArguments[0][0], "  A long prompt\nwith lines  ")
        verify(!t.screen.visible)
        compare(t.composer.field.text, "")
        verify(!t.logic.fullScreenButtonShown)
    }

    function test_emptyTextHidesSend() {
        const t = open("Hi")
        const send = findChild(t.screen, "fullScreenSendButton")
        verify(send.visible)
        t.screen.field.text = ""
        verify(!send.visible)
        t.screen.field.text = "   "
        verify(!send.visible)
    }

    function test_collapseKeepsTheText() {
        const t = open("Keep me")
        mouseClick(findChild(t.screen, "collapseButton"))
        compare(collapsed.count, 1)
        compare(t.logic.text, "Keep me")
    }

    function test_opensInTheDirectionOfTheText_data() {
        return [
            { tag: "Latin", text: "Hello", rightToLeft: false },
            { tag: "Hebrew", text: "\u05E9\u05DC\u05D5\u05DD", rightToLeft: true },
            { tag: "Arabic after digits", text: "42 \u0645\u0631\u062D\u0628\u0627", rightToLeft: true },
        ]
    }
    function test_opensInTheDirectionOfTheText(data) {
        const t = open(data.text)
        compare(t.screen.rightToLeft, data.rightToLeft)
        compare(t.screen.field.effectiveHorizontalAlignment, data.rightToLeft ? TextEdit.AlignRight : TextEdit.AlignLeft)
    }
}
