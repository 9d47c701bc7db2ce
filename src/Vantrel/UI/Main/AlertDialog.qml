// An alert in the platform's look: title, message, an optional selectable text (an address to copy),
// an optional text field and a row of buttons
// (each {text, role, action}, role "cancel" or "destructive" or none), centred over a dimmed window;
// the buttons stack one under another when a label does not fit its share of the row. Any button
// closes it.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Styleguide

Dialog {
    id: alert

    property string heading
    property string message
    // Shown read-only under the message, for the user to select and copy; none when empty.
    property string selectableText
    property bool hasField: false
    property alias fieldText: field.text
    property string fieldPrompt
    property var buttons: []

    signal dismissedWith(string buttonText)

    // Closes the alert as a click on that button would.
    function choose(button) {
        close()
        if (button.action)
            button.action()
        dismissedWith(button.text)
    }
    // Return in the field confirms, with the first button that does not cancel (Escape closes it).
    function confirm() {
        const button = buttons.find(b => b.role !== "cancel")
        if (button)
            choose(button)
    }

    // Side by side, each button gets an equal share of the width, less its padding.
    readonly property bool stacksButtons: buttons.length > 1
        && buttons.some(button => labelMetrics.advanceWidth(button.text) > width / buttons.length - 16)

    FontMetrics {
        id: labelMetrics
        font.pixelSize: Typography.body
        font.weight: Font.DemiBold
    }

    modal: true
    // Keys go to the alert, and to its field at once when it has one.
    focus: true
    onOpened: {
        if (hasField)
            field.forceActiveFocus()
    }
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 64 : 270, 270)
    padding: 0
    closePolicy: Popup.CloseOnEscape
    T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.4) }

    background: Rectangle {
        radius: 14
        color: Scheme.colors.elevatedBackground
        border.color: Scheme.colors.inputMessageBorder
    }
    // The items inside name each other by id, which makes this assignment immediate instead of deferred; the
    // content is always ours, so only the deferral is lost.
    contentItem: Column { // qmllint disable deferred-property-id
        topPadding: 20
        spacing: 4

        Text {
            objectName: "alertTitle"
            width: alert.width
            leftPadding: 16
            rightPadding: 16
            text: alert.heading
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: Scheme.colors.label
            font.pixelSize: Typography.headline
            font.weight: Font.DemiBold
        }
        Text {
            objectName: "alertMessage"
            width: alert.width
            visible: text.length > 0
            leftPadding: 16
            rightPadding: 16
            text: alert.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: Scheme.colors.label
            font.pixelSize: Typography.footnote
        }
        TextEdit {
            objectName: "alertSelectableText"
            x: 16
            width: alert.width - 32
            visible: text.length > 0
            text: alert.selectableText
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            // An address has no spaces: it breaks after its slashes and hyphens, or anywhere.
            wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
            horizontalAlignment: TextEdit.AlignHCenter
            color: Scheme.colors.label
            selectionColor: Scheme.colors.accentColor
            selectedTextColor: "white"
            font.pixelSize: Typography.footnote
        }
        Item { width: 1; height: 14 }
        TextField {
            id: field
            objectName: "alertField"
            visible: alert.hasField
            x: 16
            width: alert.width - 32
            placeholderText: alert.fieldPrompt
            color: Scheme.colors.label
            placeholderTextColor: Scheme.colors.secondaryLabel
            font.pixelSize: Typography.body
            onAccepted: alert.confirm()
            background: Rectangle {
                radius: 6
                color: Scheme.colors.backgroundInputDeselected
                border.color: Scheme.colors.inputMessageBorder
            }
        }
        Item { width: 1; height: alert.hasField ? 14 : 0 }
        Rectangle {
            width: alert.width
            height: 1
            color: Scheme.colors.inputMessageBorder
        }
        Grid {
            columns: alert.stacksButtons ? 1 : Math.max(1, alert.buttons.length)
            Repeater {
                model: alert.buttons
                delegate: Button {
                    id: button
                    required property var modelData
                    required property int index
                    objectName: "alertButton_" + modelData.text
                    width: alert.stacksButtons ? alert.width : alert.width / alert.buttons.length
                    height: 44
                    flat: true
                    contentItem: Text {
                        text: button.modelData.text
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        color: button.modelData.role === "destructive" ? Scheme.colors.systemRed : Scheme.colors.accentColor
                        font.pixelSize: Typography.body
                        font.weight: button.modelData.role === "cancel" ? Font.Normal : Font.DemiBold
                    }
                    background: Rectangle {
                        color: button.down ? Scheme.colors.backgroundInputDeselected : "transparent"
                        Rectangle {
                            visible: button.index > 0
                            width: alert.stacksButtons ? parent.width : 1
                            height: alert.stacksButtons ? 1 : parent.height
                            color: Scheme.colors.inputMessageBorder
                        }
                    }
                    onClicked: alert.choose(modelData)
                }
            }
        }
    }
}
