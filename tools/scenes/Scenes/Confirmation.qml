import QtQuick
import Styleguide

// The yes/no confirmation, open over a screen.
Rectangle {
    id: root

    property var fixtures

    color: Scheme.colors.appBackground

    Text {
        x: 16
        y: 24
        width: parent.width - 32
        text: "Chat history"
        textFormat: Text.PlainText
        color: Scheme.colors.label
        font.pixelSize: Typography.title2
        font.weight: Font.DemiBold
    }

    ButReallyDialog {
        id: dialog
        title: "Clear all conversations? This cannot be undone."
        // Once the scene is in its window.
        // Qt 6.4's qmllint takes Qt.callLater for a property, not the function it is.
        Component.onCompleted: Qt.callLater(dialog.open) // qmllint disable type
    }
}
