import QtQuick
import QtQuick.Shapes

// One path of a vector ({d, evenOdd}, as Symbols gives them) filled in one colour, for VectorShape.
// No path is an empty one.
ShapePath {
    id: shapePath

    property var vectorPath

    strokeWidth: -1
    fillRule: vectorPath && vectorPath.evenOdd ? ShapePath.OddEvenFill : ShapePath.WindingFill

    PathSvg { path: shapePath.vectorPath ? shapePath.vectorPath.d : "" }
}
