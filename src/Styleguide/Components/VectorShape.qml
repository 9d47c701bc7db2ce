pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes

// The paths of a vector ({width, height, paths: [{d, evenOdd}]}, as Symbols gives them) filled in one
// colour and scaled to the item. Up to three paths, as many as the symbols have.
Item {
    id: root

    property var vector: ({})
    property color color: "black"

    readonly property var _paths: vector.paths || []
    readonly property size _scale: Qt.size(vector.width ? width / vector.width : 1,
                                           vector.height ? height / vector.height : 1)

    ShapeInWindow {
        shape: Shape {
            width: root.width
            height: root.height
            antialiasing: true

            VectorPath { vectorPath: root._paths[0]; fillColor: root.color; scale: root._scale }
            VectorPath { vectorPath: root._paths[1]; fillColor: root.color; scale: root._scale }
            VectorPath { vectorPath: root._paths[2]; fillColor: root.color; scale: root._scale }
        }
    }
}
