pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Styleguide
import Vantrel

// The text-entry bar under the message list: a field that grows with its text up to 200 and then
// scrolls, the send button (or the owner's trailing item) beside it, the voice button inside the
// field, the three dots while a reply streams and the full-screen button in the top-right corner.
// Every decision is the model's; this view only draws it and hands it the user's gestures.
Item {
    id: root

    required property ComposerLogic logic
    // The owner's item in place of the send button (a Stop button); the model says when it shows.
    property Item trailingItem: null
    readonly property alias field: field
    // The "Are you sure?" alert while a recording converts; null until first asked.
    readonly property alias cancelConversionAlert: root._cancelConversion
    property ButReallyDialog _cancelConversion: null

    onTrailingItemChanged: {
        if (trailingItem)
            trailingItem.parent = trailing
    }

    readonly property real maxFieldHeight: 200
    readonly property real minFieldHeight: 36

    function returnKey(event, modified) {
        switch (logic.returnPressed(field.inputMethodComposing, modified)) {
        case ComposerLogic.ReturnToEditor:
            event.accepted = false
            break
        case ComposerLogic.ReturnLineBreak:
            if (field.selectedText.length > 0)
                field.remove(field.selectionStart, field.selectionEnd)
            field.insert(field.cursorPosition, "\n")
            event.accepted = true
            break
        default:
            event.accepted = true
        }
    }

    function colorOf(name) {
        const key = name.charAt(0).toLowerCase() + name.slice(1)
        const named = Scheme.colors[key]
        return named !== undefined ? named : name
    }

    implicitWidth: 390
    implicitHeight: 7 + container.height + 6

    Row {
        id: row
        x: 16
        y: 7
        width: root.width - 32
        spacing: 6

        Rectangle {
            id: container
            objectName: "composerField"
            width: row.width - (trailing.visible ? trailing.width + row.spacing : 0)
            height: Math.max(root.minFieldHeight, flick.height)
            radius: 18
            color: root.colorOf(root.logic.backgroundColor)
            border.color: root.colorOf(root.logic.borderColor)
            border.width: root.logic.borderWidth
            Behavior on color {
                enabled: root.logic.lookAnimates
                ColorAnimation { duration: 300 }
            }

            Flickable {
                id: flick
                objectName: "composerScroller"
                width: parent.width
                height: Math.min(field.implicitHeight, root.maxFieldHeight)
                anchors.verticalCenter: parent.verticalCenter
                contentWidth: width
                contentHeight: field.implicitHeight
                interactive: field.implicitHeight > root.maxFieldHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds

                // Keeps the cursor in view while the text is taller than the field.
                function follow(rect) {
                    if (rect.y < contentY)
                        contentY = rect.y
                    else if (rect.y + rect.height > contentY + height)
                        contentY = rect.y + rect.height - height + field.bottomPadding
                }

                TextArea {
                    id: field
                    objectName: "composerText"
                    width: flick.width
                    topPadding: 6.5
                    bottomPadding: 6.5
                    leftPadding: 10 + (voice.visible && root.logic.rightToLeftKeyboard ? voice.width : 0)
                    rightPadding: 10 + (voice.visible && !root.logic.rightToLeftKeyboard ? voice.width : 0)
                    background: null
                    wrapMode: TextEdit.Wrap
                    font.pixelSize: Typography.body
                    color: root.colorOf(root.logic.textColor)
                    onCursorRectangleChanged: flick.follow(cursorRectangle)
                    Accessible.name: qsTr("New Message")
                    // The model holds the text: the full-screen editor and the owner write it there.
                    Component.onCompleted: text = root.logic.text
                    onTextChanged: root.logic.text = text
                    onActiveFocusChanged: root.logic.focused = activeFocus
                    Keys.onReturnPressed: event => root.returnKey(event, event.modifiers !== Qt.NoModifier)
                    Keys.onEnterPressed: event => root.returnKey(event, (event.modifiers & ~Qt.KeypadModifier) !== 0)
                }
            }

            Text {
                id: placeholder
                objectName: "composerPlaceholder"
                anchors.fill: flick
                anchors.leftMargin: 14
                anchors.rightMargin: 14 + (voice.visible ? voice.width : 0)
                anchors.topMargin: 6.5
                anchors.bottomMargin: 7.5
                visible: root.logic.placeholderShown
                text: qsTr("Message")
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: Typography.body
                color: root.colorOf(root.logic.textColor)
                opacity: root.logic.placeholderOpacity
                Behavior on opacity {
                    enabled: root.logic.lookAnimates
                    NumberAnimation { duration: 300 }
                }
                horizontalAlignment: root.logic.rightToLeftKeyboard ? Text.AlignRight : Text.AlignLeft
                verticalAlignment: Text.AlignVCenter
            }

            Item {
                id: voice
                objectName: "voiceButton"
                width: 39
                height: 39
                anchors.verticalCenter: flick.verticalCenter
                x: root.logic.rightToLeftKeyboard ? 0 : container.width - width
                visible: root.logic.voiceButtonShown
                Accessible.role: Accessible.Button
                Accessible.name: qsTr("Dictation")
                Accessible.description: qsTr("Shows the voice recording interface and begins recording")

                SymbolIcon {
                    anchors.centerIn: parent
                    size: 19
                    opacity: root.logic.voiceBusy ? 0.35 : 1
                    name: ["waveform", "stop.circle", "pencil.and.outline"][root.logic.voiceIcon]
                    color: root.logic.voiceUsesBaseTint ? root.colorOf(root.logic.voiceTint) : Scheme.colors.accentColor
                }
                BusyIndicator {
                    objectName: "voiceBusy"
                    anchors.centerIn: parent
                    width: 30
                    height: 30
                    running: root.logic.voiceBusy
                    visible: running
                    // The ring is drawn in the palette's dark colour, which would vanish on a dark field.
                    palette.dark: root.colorOf(root.logic.voiceTint)
                }
                MouseArea {
                    id: voiceArea
                    property bool held: false
                    anchors.fill: parent
                    pressAndHoldInterval: 700
                    onPressed: held = false
                    onPressAndHold: {
                        held = true
                        root.logic.longPressBegan()
                    }
                    onReleased: {
                        if (held)
                            root.logic.longPressEnded()
                    }
                    onClicked: {
                        if (!held)
                            root.logic.tapVoiceButton()
                    }
                }
            }

            ProgressIndicator {
                objectName: "composerProgress"
                width: 27
                height: 27
                anchors.right: parent.right
                anchors.rightMargin: 6
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 4
                visible: root.logic.progressShown
                color: root.colorOf(root.logic.textColor)
            }
        }

        Item {
            id: trailing
            width: root.logic.hasTrailingItem && root.trailingItem ? root.trailingItem.width : sendButton.width
            height: Math.max(root.minFieldHeight, root.logic.hasTrailingItem && root.trailingItem
                             ? root.trailingItem.height : sendButton.height)
            y: container.height - height

            AbstractButton {
                id: sendButton
                objectName: "sendButton"
                width: 33
                height: 36
                visible: !(root.logic.hasTrailingItem && root.trailingItem)
                enabled: root.logic.sendEnabled
                opacity: enabled ? 1 : 0.4
                Accessible.name: qsTr("Send")
                contentItem: SymbolIcon {
                    name: "arrow.up.circle.fill"
                    size: 27
                    color: Scheme.colors.accentColor
                }
                onClicked: root.logic.send()
            }
        }
    }

    AbstractButton {
        id: fullScreenButton
        objectName: "fullScreenButton"
        anchors.right: parent.right
        anchors.rightMargin: 20
        y: row.y + 5
        width: 30
        height: 30
        visible: root.logic.fullScreenButtonShown
        Accessible.name: qsTr("Full Screen Input")
        Accessible.description: qsTr("Increases the size of the new message text field")
        contentItem: SymbolIcon {
            name: "arrow.up.left.and.arrow.down.right"
            size: 19
            color: Scheme.colors.label
        }
        onClicked: {
            field.focus = false
            root.logic.openFullScreen()
        }
    }

    // The visible lines, for the full-screen button: the field's height over the font's line height.
    FontMetrics {
        id: metrics
        font: field.font
    }
    Binding {
        target: root.logic
        property: "visibleLines"
        value: root.logic.lineCount(container.height, 0, field.topPadding + field.bottomPadding, metrics.height)
    }

    // "Are you sure?", made the first time it is needed: a dialog made with the composer would size
    // itself against an overlay that is not laid out yet.
    Component {
        id: cancelConversionDialog
        ButReallyDialog {
            objectName: "cancelConversionAlert"
            parent: T.Overlay.overlay
            title: qsTr("Are you sure?")
            contentItem: Text {
                text: qsTr("If you cancel the text conversion you will lose the recording.")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                leftPadding: 16
                rightPadding: 16
                topPadding: 4
                color: Scheme.colors.label
                font.pixelSize: Typography.footnote
            }
            onConfirmed: root.logic.confirmCancelConversion()
        }
    }
    Connections {
        target: root.logic
        function onCancelConfirmationRequested() {
            if (!root._cancelConversion)
                root._cancelConversion = cancelConversionDialog.createObject(root)
            root._cancelConversion.open()
        }
        function onTextChanged() {
            if (field.text !== root.logic.text)
                field.text = root.logic.text
        }
    }
}
