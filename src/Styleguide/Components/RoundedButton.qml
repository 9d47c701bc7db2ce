import QtQuick
import QtQuick.Templates as T
import Styleguide

// The app's full-width rounded button: a primary or a destructive role, a centred semibold label,
// the background at half opacity while disabled and darkened by a tenth of black while pressed.
// The caller gives the width (the full width offered).
T.Button {
    id: root

    enum Role { Primary, Destructive }
    property int role: RoundedButton.Primary
    property color foregroundColor: role === RoundedButton.Destructive ? Scheme.colors.systemRed : "white"
    property color backgroundColor: role === RoundedButton.Destructive
                                    ? Scheme.colors.roundedRectangleButtonDestructiveBackground
                                    : Scheme.colors.accentColor

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    padding: 16

    contentItem: Text {
        text: root.text
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        color: root.foregroundColor
        font.pixelSize: Typography.body
        font.weight: Font.DemiBold
    }

    background: Rectangle {
        objectName: "background"
        radius: 12
        color: Qt.rgba(root.backgroundColor.r, root.backgroundColor.g, root.backgroundColor.b,
                       root.backgroundColor.a * (root.enabled ? 1 : 0.5))

        Rectangle {
            objectName: "pressedOverlay"
            anchors.fill: parent
            radius: parent.radius
            color: "black"
            opacity: root.pressed ? 0.1 : 0
        }
    }
}
