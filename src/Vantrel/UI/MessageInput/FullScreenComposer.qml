import QtQuick
import QtQuick.Controls
import Styleguide
import Vantrel

// The full-screen editor for long prompts. It edits the composer's own text (the model's), so every
// edit shows in the composer at once and closing the screen in any way keeps the text. It opens
// right to left when the text's first strong character is; Send hands the text to the model's send
// path (the owner then closes the screen and empties the text), the collapse button asks the owner
// to close it.
Rectangle {
    id: root

    required property ComposerLogic logic
    readonly property alias field: field
    // Fixed when the screen opens, as the direction of the text it opened with.
    readonly property bool rightToLeft: _rightToLeft

    property bool _rightToLeft: false

    signal collapseRequested()

    color: Scheme.colors.systemBackground
    Component.onCompleted: {
        _rightToLeft = logic.startsRightToLeft()
        field.text = logic.text
        field.forceActiveFocus()
    }

    Flickable {
        id: flick
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: bar.top
        contentWidth: width
        contentHeight: field.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        function follow(rect) {
            if (rect.y < contentY)
                contentY = rect.y
            else if (rect.y + rect.height > contentY + height)
                contentY = rect.y + rect.height - height + field.bottomPadding
        }

        TextArea {
            id: field
            objectName: "fullScreenText"
            width: flick.width
            height: Math.max(implicitHeight, flick.height)
            topPadding: 26
            leftPadding: 26
            bottomPadding: 26
            // Clear of the collapse button in the top-right corner (16 from the edge, 30 wide).
            rightPadding: 52
            background: null
            wrapMode: TextEdit.Wrap
            font.pixelSize: Typography.body
            color: Scheme.colors.label
            horizontalAlignment: root.rightToLeft ? TextEdit.AlignRight : TextEdit.AlignLeft
            onCursorRectangleChanged: flick.follow(cursorRectangle)
            onTextChanged: root.logic.text = text
        }
    }

    AbstractButton {
        id: collapse
        objectName: "collapseButton"
        anchors.right: parent.right
        anchors.rightMargin: 16
        y: 16
        width: 30
        height: 30
        Accessible.name: qsTr("Collapse")
        contentItem: SymbolIcon {
            name: "arrow.down.right.and.arrow.up.left"
            size: 21
            color: Scheme.colors.label
        }
        onClicked: root.collapseRequested()
    }

    Item {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: send.height + 12

        AbstractButton {
            id: send
            objectName: "fullScreenSendButton"
            anchors.right: parent.right
            anchors.rightMargin: 16
            y: 6
            width: 33
            height: 33
            visible: root.logic.hasText
            Accessible.name: qsTr("Send")
            contentItem: SymbolIcon {
                name: "arrow.up.circle.fill"
                size: 27
                color: Scheme.colors.accentColor
            }
            onClicked: root.logic.send()
        }
    }

    Connections {
        target: root.logic
        function onTextChanged() {
            if (field.text !== root.logic.text)
                field.text = root.logic.text
        }
    }
}
