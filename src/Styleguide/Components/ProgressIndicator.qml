pragma ComponentBehavior: Bound
import QtQuick
import Styleguide

// Three small square dots that fade in and out one after the other while work is under way. The
// dots animate whenever the indicator is visible, also when it was made and laid out before it was
// in a window, and start over from the first dot each time it is shown.
Item {
    id: root

    // The dots' colour; without one they take the scheme's foreground. Setting no colour once the
    // indicator is set up leaves the dots unfilled.
    property var color: undefined

    property bool _setUp: false
    property bool _colorCleared: false
    readonly property color _fill: (color !== undefined && color !== null) ? color
                                   : (_colorCleared ? "transparent" : Scheme.colors.appForeground)

    implicitWidth: dots.implicitWidth
    implicitHeight: dots.implicitHeight
    Component.onCompleted: _setUp = true
    onColorChanged: {
        if (_setUp)
            _colorCleared = color === undefined || color === null
    }

    Row {
        id: dots
        anchors.centerIn: parent
        spacing: 2

        Repeater {
            model: 3

            Rectangle {
                id: dot

                required property int index

                width: 4
                height: 4
                color: root._fill
                opacity: 0

                SequentialAnimation {
                    running: root.visible
                    onRunningChanged: if (!running) dot.opacity = 0

                    PauseAnimation { duration: dot.index * 233 }
                    SequentialAnimation {
                        loops: Animation.Infinite
                        NumberAnimation { target: dot; property: "opacity"; from: 0; to: 1; duration: 700; easing.type: Easing.InOutQuad }
                        NumberAnimation { target: dot; property: "opacity"; from: 1; to: 0; duration: 700; easing.type: Easing.InOutQuad }
                    }
                }
            }
        }
    }
}
