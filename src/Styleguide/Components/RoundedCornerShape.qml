import QtQuick
import QtQuick.Shapes

// A rectangle filling its size whose listed corners are rounded with radius (circular) and whose
// other corners stay square; with no corners listed it is a plain rectangle.
Shape {
    id: root

    enum Corner { TopLeft = 1, TopRight = 2, BottomLeft = 4, BottomRight = 8, AllCorners = 15 }
    property real radius: 0
    property int corners: 0
    property color color: "black"

    function radiusAt(corner) {
        return (root.corners & corner) ? Math.min(root.radius, width / 2, height / 2) : 0
    }
    // The outline, clockwise from the top left.
    function outline(w, h) {
        const tl = radiusAt(RoundedCornerShape.TopLeft), tr = radiusAt(RoundedCornerShape.TopRight)
        const br = radiusAt(RoundedCornerShape.BottomRight), bl = radiusAt(RoundedCornerShape.BottomLeft)
        const arc = r => `a${r} ${r} 0 0 1 `
        return `M${tl} 0H${w - tr}` + (tr ? arc(tr) + `${tr} ${tr}` : "")
             + `V${h - br}` + (br ? arc(br) + `${-br} ${br}` : "")
             + `H${bl}` + (bl ? arc(bl) + `${-bl} ${-bl}` : "")
             + `V${tl}` + (tl ? arc(tl) + `${tl} ${-tl}` : "") + "Z"
    }

    antialiasing: true

    ShapePath {
        strokeWidth: -1
        fillColor: root.color

        PathSvg { path: root.outline(root.width, root.height) }
    }
}
