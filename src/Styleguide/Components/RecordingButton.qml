import QtQuick
import QtQuick.Templates as T
import Styleguide

// The kit's large recording button: black on white for the action button, else white text in a
// white outline over an all but clear background. Pressing changes nothing in its look.
T.Button {
    id: root

    property bool actionButton: false
    // Stretch to the width offered by the parent.
    property bool occupyMaxWidth: false

    width: occupyMaxWidth && parent ? parent.width : implicitWidth
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    leftPadding: 21
    rightPadding: 21
    topPadding: 18
    bottomPadding: 18

    contentItem: Text {
        text: root.text
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: root.actionButton ? "black" : "white"
        // The kit's fonts are a table keyed by name, which qmllint cannot see into.
        font: Typography.kitFonts.recordButton // qmllint disable type
    }

    background: Rectangle {
        objectName: "background"
        radius: 5
        color: root.actionButton ? "white" : Qt.rgba(1, 1, 1, 0.01)
        border.color: "white"
        border.width: 1
    }
}
