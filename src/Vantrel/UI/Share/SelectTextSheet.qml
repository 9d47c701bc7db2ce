// The select-text sheet: the text of a message or of one of its items in a read-only text view that
// selects and scrolls, all of it selected when it shows and again after each change of its text. The
// text takes the keyboard focus as the sheet shows, so that Ctrl+C copies the selection it shows
// without a click first.
import QtQuick
import QtQuick.Controls
import Styleguide
import Vantrel

Rectangle {
    id: sheet

    required property SelectTextSheetModel model
    signal closeRequested()

    readonly property alias textEdit: edit

    color: Scheme.colors.appBackground

    function refill() {
        sheet.model.fill(edit.textDocument)
        edit.selectAll()
    }

    Binding { target: sheet.model; property: "dark"; value: Scheme.dark }
    Binding { target: sheet.model; property: "textScale"; value: Typography.textScale }
    Connections {
        target: sheet.model
        function onSourceChanged() { sheet.refill() }
    }
    Component.onCompleted: {
        refill()
        edit.forceActiveFocus()
    }

    SheetBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: qsTr("Select Text")
        onCloseClicked: sheet.closeRequested()
    }

    Flickable {
        id: flick
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        contentHeight: edit.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        TextEdit {
            id: edit
            objectName: "selectableText"
            width: flick.width
            padding: 16
            readOnly: true
            selectByMouse: true
            persistentSelection: true
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            color: Scheme.colors.label
            selectionColor: Scheme.colors.accentColor
            selectedTextColor: "white"
            font.pixelSize: Typography.body
            // The document holds break opportunities of its own in long runs: a copy, and the
            // platform's selection, take the text's characters from the model.
            onSelectionStartChanged: sheet.model.setSelection(selectionStart, selectionEnd)
            onSelectionEndChanged: sheet.model.setSelection(selectionStart, selectionEnd)
            Keys.onPressed: (event) => {
                if (event.matches(StandardKey.Copy)) {
                    sheet.model.copy(edit.selectionStart, edit.selectionEnd)
                    event.accepted = true
                }
            }
        }
    }
}
