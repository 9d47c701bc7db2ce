pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes

// A rectangle filling its size whose listed corners are rounded with radius (circular) and whose
// other corners stay square; with no corners listed it is a plain rectangle.
Item {
    id: root

    // Named apart from Item's own TopLeft...: an item's enums shadow those of a QML file.
    enum Corner { TopLeftCorner = 1, TopRightCorner = 2, BottomLeftCorner = 4, BottomRightCorner = 8, AllCorners = 15 }
    property real radius: 0
    property int corners: 0
    property color color: "black"

    function radiusAt(corner) {
        return (root.corners & corner) ? Math.min(root.radius, width / 2, height / 2) : 0
    }
    // The outline, clockwise from the top left.
    function outline(w, h) {
        const tl = radiusAt(RoundedCornerShape.TopLeftCorner), tr = radiusAt(RoundedCornerShape.TopRightCorner)
        const br = radiusAt(RoundedCornerShape.BottomRightCorner), bl = radiusAt(RoundedCornerShape.BottomLeftCorner)
        const arc = r => `a${r} ${r} 0 0 1 `
        return `M${tl} 0H${w - tr}` + (tr ? arc(tr) + `${tr} ${tr}` : "")
             + `V${h - br}` + (br ? arc(br) + `${-br} ${br}` : "")
             + `H${bl}` + (bl ? arc(bl) + `${-bl} ${-bl}` : "")
             + `V${tl}` + (tl ? arc(tl) + `${tl} ${-tl}` : "") + "Z"
    }

    ShapeInWindow {
        shape: Shape {
            width: root.width
            height: root.height
            antialiasing: true

            ShapePath {
                strokeWidth: -1
                fillColor: root.color

                PathSvg { path: root.outline(root.width, root.height) }
            }
        }
    }
}
