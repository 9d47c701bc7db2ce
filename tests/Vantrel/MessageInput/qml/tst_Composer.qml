import QtQuick
import QtTest
import ComposerTesting
import Vantrel

TestCase {
    id: test

    name: "Composer"
    when: windowShown
    visible: true
    width: 390
    height: 844

    Component {
        id: composerComponent
        Composer {
            width: test.width
            y: 400
        }
    }
    SignalSpy {
        id: sent
        signalName: "sendRequested"
    }
    SignalSpy {
        id: began
        signalName: "beginVoiceInputRequested"
    }
    SignalSpy {
        id: finished
        signalName: "finishVoiceInputRequested"
    }
    SignalSpy {
        id: ended
        signalName: "endVoiceInputRequested"
    }

    function make() {
        const logic = ComposerTesting.make()
        for (const spy of [sent, began, finished, ended]) {
            spy.clear()
            spy.target = logic
        }
        ComposerTesting.clearTracked()
        const composer = createTemporaryObject(composerComponent, test, { logic: logic })
        verify(composer)
        return composer
    }

    function find(item, name) {
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = find(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    function test_growsTo200ThenScrolls() {
        const composer = make()
        const field = find(composer, "composerField")
        const scroller = find(composer, "composerScroller")
        compare(field.height, 36)
        let heights = []
        let text = "line"
        for (let i = 0; i < 14; ++i) {
            composer.logic.text = text
            heights.push(field.height)
            text += "\nline"
        }
        for (let i = 1; i < heights.length; ++i)
            verify(heights[i] >= heights[i - 1], heights)
        compare(field.height, 200)
        verify(scroller.interactive)
        verify(scroller.contentHeight > 200)
        composer.logic.text = "line\nline"
        verify(field.height < 200)
        verify(!scroller.interactive)
    }

    function test_returnSendsAndShiftReturnBreaksTheLine() {
        const composer = make()
        composer.field.forceActiveFocus()
        keyClick("H")
        keyClick("i")
        keyClick(Qt.Key_Return, Qt.ShiftModifier)
        keyClick(Qt.Key_Return, Qt.ControlModifier)
        keyClick("x")
        compare(sent.count, 0)
        compare(JSON.stringify(composer.logic.text), JSON.stringify("Hi\n\nx"))
        keyClick(Qt.Key_Return)
        compare(sent.count, 1)
        compare(sent.signalArguments[0][0], "Hi\n\nx")
        // Nothing to send: Return is taken and adds no line either.
        composer.logic.text = ""
        keyClick(Qt.Key_Return)
        compare(sent.count, 1)
        compare(composer.logic.text, "")
    }

    function test_sendButtonAndFullScreenButton() {
        const composer = make()
        const send = find(composer, "sendButton")
        const fullScreen = find(composer, "fullScreenButton")
        verify(!send.enabled)
        verify(!fullScreen.visible)
        composer.logic.text = "one\ntwo\nthree"
        verify(send.enabled)
        tryVerify(() => fullScreen.visible)
        mouseClick(send)
        compare(sent.count, 1)
        composer.logic.loading = true
        verify(!send.enabled)
        verify(!fullScreen.visible)
    }

    // Sending empties the text while the field still holds it, and the voice button comes back
    // into the field: the text, squeezed by the button, takes more lines, and the composer's new
    // height reaches the model. Nothing of it may feed back into the bindings being written.
    function test_theVoiceButtonReturningLaysOutWithoutALoop() {
        failOnWarning(/Binding loop/)
        const composer = make()
        const voice = find(composer, "voiceButton")
        const field = find(composer, "composerField")
        // A line the field fills to within a letter while the voice button is hidden.
        let text = ""
        do {
            text += "x"
            composer.logic.text = text
        } while (composer.field.lineCount < 2)
        composer.logic.text = text.slice(0, -1)
        compare(composer.field.lineCount, 1)
        verify(!voice.visible)
        const oneLine = field.height
        composer.logic.text = ""
        verify(voice.visible)
        compare(field.height, oneLine)
        compare(composer.logic.visibleLines, 1)
    }

    function test_longPressBeginsAndEndsVoiceInput() {
        const composer = make()
        const voice = find(composer, "voiceButton")
        verify(voice.visible)
        composer.logic.voiceButtonState = 2 // processing
        mousePress(voice)
        tryCompare(began, "count", 1, 2000)
        mouseRelease(voice)
        compare(finished.count, 1)
        compare(ComposerTesting.tracked, [])
        verify(!composer.cancelConversionAlert)
    }

    function test_tapStartsVoiceInputWithItsEvent() {
        const composer = make()
        mouseClick(find(composer, "voiceButton"))
        compare(began.count, 1)
        compare(ComposerTesting.tracked, ["iOS: Velisk: Activate Velisk"])
    }

    function test_noInTheConvertingAlertChangesNothing() {
        const composer = make()
        composer.logic.voiceButtonState = 2 // processing
        mouseClick(find(composer, "voiceButton"))
        const alert = composer.cancelConversionAlert
        tryVerify(() => alert.opened)
        mouseClick(find(alert.footer, "no"))
        tryVerify(() => !alert.visible)
        compare(ended.count, 0)
        compare(composer.logic.voiceButtonState, 2)
        mouseClick(find(composer, "voiceButton"))
        tryVerify(() => alert.opened)
        mouseClick(find(alert.footer, "yes"))
        compare(ended.count, 1)
    }

    function test_rightToLeftKeyboardMovesTheVoiceButton() {
        const composer = make()
        const voice = find(composer, "voiceButton")
        const field = find(composer, "composerField")
        const placeholder = find(composer, "composerPlaceholder")
        compare(voice.x + voice.width, field.width)
        ComposerTesting.setKeyboardRightToLeft(true)
        tryVerify(() => composer.logic.rightToLeftKeyboard)
        compare(voice.x, 0)
        compare(placeholder.horizontalAlignment, Text.AlignRight)
        ComposerTesting.setKeyboardRightToLeft(false)
        tryVerify(() => !composer.logic.rightToLeftKeyboard)
    }

    function test_onlyTheEndOfEditingFadesTheField() {
        const composer = make()
        const container = find(composer, "composerField")
        // A copy: a colour read from a property follows the property.
        const deselected = String(container.color)
        composer.field.forceActiveFocus()
        tryVerify(() => composer.logic.focused)
        verify(Qt.colorEqual(container.color, "transparent"))
        composer.field.focus = false
        verify(!Qt.colorEqual(container.color, deselected))
        tryVerify(() => Qt.colorEqual(container.color, deselected), 1000)
        // Chat history off: black at once, with no fade.
        composer.logic.historyEnabled = false
        verify(Qt.colorEqual(container.color, "black"))
        composer.logic.historyEnabled = true
        verify(Qt.colorEqual(container.color, deselected))
    }
}
