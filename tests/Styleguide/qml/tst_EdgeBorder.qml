import QtQuick
import QtTest
import "Tree.js" as Tree
import Styleguide

TestCase {
    id: testCase
    name: "EdgeBorder"
    when: windowShown
    // The items made in the tests are its children: shown, so that they lay out and take input.
    visible: true
    width: 200
    height: 100


    Component {
        id: boxComponent
        Item {
            width: 100
            height: 40
            property alias border: border
            EdgeBorder { id: border; color: "red" }
        }
    }

    function strips(box) {
        return Tree.kids(box.border).filter(child => child.objectName === "strip")
                  .map(strip => [strip.x, strip.y, strip.width, strip.height])
    }

    function test_strips_data() {
        return [
            { tag: "bottom, width 1", width: 1, edges: [EdgeBorder.BottomEdge], strips: [[0, 39, 100, 1]] },
            { tag: "top", width: 2, edges: [EdgeBorder.TopEdge], strips: [[0, 0, 100, 2]] },
            { tag: "leading and trailing", width: 3, edges: [EdgeBorder.LeadingEdge, EdgeBorder.TrailingEdge],
              strips: [[0, 0, 3, 40], [97, 0, 3, 40]] },
            { tag: "an edge listed twice", width: 1, edges: [EdgeBorder.BottomEdge, EdgeBorder.BottomEdge],
              strips: [[0, 39, 100, 1], [0, 39, 100, 1]] },
            { tag: "no edges", width: 1, edges: [], strips: [] }
        ]
    }
    function test_strips(data) {
        const box = createTemporaryObject(boxComponent, testCase)
        box.border.borderWidth = data.width
        box.border.edges = data.edges
        compare(strips(box), data.strips)
    }
}
