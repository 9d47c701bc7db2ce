import QtQuick
import Styleguide

// A vertical gradient behind the parent's content, reaching under the safe areas on every edge.
// stops are objects of position (0 to 1) and color, at most three; the brand gradient by default.
Rectangle {
    id: root

    property var stops: Brand.gradientStops

    function stop(i) {
        return stops[Math.min(i, stops.length - 1)]
    }

    anchors.fill: parent
    anchors.topMargin: -WindowMetrics.top
    anchors.leftMargin: -WindowMetrics.left
    anchors.bottomMargin: -WindowMetrics.bottom
    anchors.rightMargin: -WindowMetrics.right
    z: -1

    gradient: Gradient {
        GradientStop { position: root.stop(0).position; color: root.stop(0).color }
        GradientStop { position: root.stop(1).position; color: root.stop(1).color }
        GradientStop { position: root.stop(2).position; color: root.stop(2).color }
    }
}
