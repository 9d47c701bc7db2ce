import QtQuick
import QtTest
import Vantrel

TestCase {
    id: test

    name: "ErrorRow"
    when: windowShown
    visible: true
    width: 390
    height: 300

    Component {
        id: rowComponent
        ErrorRow {
            width: test.width
        }
    }
    SignalSpy {
        id: retried
        signalName: "retryRequested"
    }

    function make(properties) {
        const row = createTemporaryObject(rowComponent, test, properties)
        retried.clear()
        retried.target = row
        return row
    }

    function test_showsTheTextAsPlainText() {
        const row = make({ errorText: "<b>Too many requests</b> in 1 hour." })
        const label = findChild(row, "errorText")
        compare(label.text, "<b>Too many requests</b> in 1 hour.")
        compare(label.textFormat, Text.PlainText)
        verify(Qt.colorEqual(label.color, "#FF0000"))
        compare(label.horizontalAlignment, Text.AlignHCenter)
    }

    function test_retryAsksOnce() {
        const row = make({ errorText: "Your most recent request failed. Please retry!" })
        const button = findChild(row, "retryButton")
        verify(button.enabled)
        mouseClick(button)
        compare(retried.count, 1)
    }

    // While the view model retries, the button shows its activity and takes no press; a row made
    // again mid-retry shows the same.
    function test_busyAndDisabledStates_data() {
        return [
            { tag: "idle", busy: false, enabled: true, pressable: true },
            { tag: "busy", busy: true, enabled: true, pressable: false },
            { tag: "a reply streams", busy: false, enabled: false, pressable: false },
        ]
    }
    function test_busyAndDisabledStates(data) {
        const row = make({ errorText: "x", errorBusy: data.busy, errorEnabled: data.enabled })
        const button = findChild(row, "retryButton")
        compare(button.enabled, data.pressable)
        compare(findChild(row, "retryActivity").visible, data.busy)
        mouseClick(button)
        compare(retried.count, data.pressable ? 1 : 0)
    }

    function test_layout() {
        const row = make({ errorText: "x" })
        const label = findChild(row, "errorText")
        const button = findChild(row, "retryButton")
        compare(label.y, 24)
        compare(label.x, 16)
        compare(button.y, label.y + label.height + 20)
        compare(row.implicitHeight, button.y + button.height + 4)
        compare(button.x + button.width / 2, row.width / 2)
    }
}
