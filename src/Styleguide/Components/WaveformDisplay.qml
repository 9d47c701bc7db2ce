pragma ComponentBehavior: Bound
import QtQuick
import Styleguide

// A row of thin vertical bars, one per sound level sample ({id, value}, value expected in 0 to 1).
// A bar is value x maxHeight high, at least min(2, maxHeight) and at most maxHeight; a level that is
// not a number counts as silence. Quiet bars lose their colour: a bar's saturation is its level.
Item {
    id: root

    property var samples: []
    property real maxHeight: 25
    property color color: Scheme.colors.appForeground

    function level(value) {
        return Number.isNaN(Number(value)) ? 0 : Number(value)
    }
    function barHeight(value) {
        const low = Math.min(2, root.maxHeight)
        return Math.min(Math.max(level(value) * root.maxHeight, low), Math.max(root.maxHeight, low))
    }
    function barColor(value) {
        const amount = Math.min(Math.max(level(value), 0), 1)
        const c = root.color
        const grey = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b
        return Qt.rgba(grey + (c.r - grey) * amount, grey + (c.g - grey) * amount,
                       grey + (c.b - grey) * amount, c.a)
    }

    implicitWidth: row.implicitWidth
    implicitHeight: Math.max(root.maxHeight, 0)

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        Repeater {
            model: root.samples

            Item {
                required property var modelData

                width: 2
                height: root.implicitHeight

                Rectangle {
                    objectName: "bar"
                    anchors.centerIn: parent
                    width: 2
                    height: root.barHeight(parent.modelData.value)
                    radius: 1
                    color: root.barColor(parent.modelData.value)

                    Behavior on height { NumberAnimation { easing.type: Easing.Linear } }
                }
            }
        }
    }
}
