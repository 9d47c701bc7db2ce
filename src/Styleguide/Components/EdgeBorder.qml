pragma ComponentBehavior: Bound
import QtQuick

// Strips of width w along chosen edges of the parent, drawn over it in color. Leading and trailing
// are the left and right sides (not mirrored for right-to-left text); an edge listed twice is drawn
// twice.
Item {
    id: root

    // Named apart from Item's own Top, Bottom...: an item's enums shadow those of a QML file.
    enum Edge { TopEdge, LeadingEdge, BottomEdge, TrailingEdge }
    property real borderWidth: 1
    property var edges: []
    property color color: "black"

    // The strip of one edge within a rect of width x height.
    function stripFor(edge, width, height) {
        const w = root.borderWidth
        switch (edge) {
        case EdgeBorder.TopEdge: return Qt.rect(0, 0, width, w)
        case EdgeBorder.LeadingEdge: return Qt.rect(0, 0, w, height)
        case EdgeBorder.BottomEdge: return Qt.rect(0, height - w, width, w)
        case EdgeBorder.TrailingEdge: return Qt.rect(width - w, 0, w, height)
        }
        return Qt.rect(0, 0, 0, 0)
    }

    anchors.fill: parent

    Repeater {
        model: root.edges

        Rectangle {
            required property var modelData
            readonly property rect strip: root.stripFor(modelData, root.width, root.height)

            objectName: "strip"
            x: strip.x
            y: strip.y
            width: strip.width
            height: strip.height
            color: root.color
        }
    }
}
