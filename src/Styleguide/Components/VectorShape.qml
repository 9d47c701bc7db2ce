pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes

// The paths of a vector ({width, height, paths: [{d, evenOdd}]}, as Symbols gives them) filled in one
// colour and scaled to the item. Up to three paths, as many as the symbols have.
Shape {
    id: root

    property var vector: ({})
    property color color: "black"

    readonly property var _paths: vector.paths || []
    readonly property size _scale: Qt.size(vector.width ? width / vector.width : 1,
                                           vector.height ? height / vector.height : 1)

    antialiasing: true

    component VectorPath: ShapePath {
        id: shapePath

        required property int index
        readonly property var path: root._paths[index]

        strokeWidth: -1
        fillColor: root.color
        fillRule: path && path.evenOdd ? ShapePath.OddEvenFill : ShapePath.WindingFill
        scale: root._scale

        PathSvg { path: shapePath.path ? shapePath.path.d : "" }
    }

    VectorPath { index: 0 }
    VectorPath { index: 1 }
    VectorPath { index: 2 }
}
