import QtQuick
import QtTest
import Styleguide
import StyleguideTest
import "Tree.js" as Tree

TestCase {
    id: testCase
    name: "Shapes"
    when: windowShown
    // The items made in the tests are its children: shown, so that they lay out and take input.
    visible: true
    width: 200
    height: 100

    Component {
        id: cornerComponent
        RoundedCornerShape { width: 100; height: 40; radius: 10 }
    }
    Component {
        id: symbolComponent
        SymbolIcon { size: 20 }
    }
    Component {
        id: menuItemComponent
        StyledMenuItem { width: 200; text: "Plain" }
    }

    function test_roundedCorners_data() {
        return [
            { tag: "no corners is a plain rectangle", corners: 0, outline: "M0 0H100V40H0V0Z" },
            { tag: "top left", corners: RoundedCornerShape.TopLeftCorner,
              outline: "M10 0H100V40H0V10a10 10 0 0 1 10 -10Z" },
            { tag: "bottom right", corners: RoundedCornerShape.BottomRightCorner,
              outline: "M0 0H100V30a10 10 0 0 1 -10 10H0V0Z" },
            { tag: "all, radius limited to half the height", corners: RoundedCornerShape.AllCorners, radius: 30,
              outline: "M20 0H80a20 20 0 0 1 20 20V20a20 20 0 0 1 -20 20H20a20 20 0 0 1 -20 -20V20a20 20 0 0 1 20 -20Z" }
        ]
    }
    function test_roundedCorners(data) {
        const shape = createTemporaryObject(cornerComponent, testCase, { corners: data.corners })
        if (data.radius !== undefined)
            shape.radius = data.radius
        compare(shape.outline(shape.width, shape.height), data.outline)
    }

    // A shape that leaves the window (as in a menu or a sheet that closes) and comes back, resized, again
    // and again: the app crashed on a later opening of a menu, once a new scene-graph node of a shape
    // took the address of its old one.
    function test_aShapeSurvivesLeavingTheWindow_data() {
        return [
            { tag: "rounded corners", component: cornerComponent, properties: { corners: RoundedCornerShape.AllCorners } },
            { tag: "symbol", component: symbolComponent, properties: { name: "xmark.circle.fill" } }
        ]
    }
    function test_aShapeSurvivesLeavingTheWindow(data) {
        const shape = createTemporaryObject(data.component, testCase, data.properties)
        for (let round = 0; round < 40; ++round) {
            shape.parent = null
            waitForRendering(testCase)
            shape.width = 20 + round % 5
            shape.parent = testCase
            waitForRendering(testCase)
        }
        compare(shape.width, 24)
        tryVerify(() => shapesIn(shape) === 1, 5000, "the shape is drawn again, once")
    }
    function shapesIn(item) {
        return Tree.kids(item).reduce((count, child) => count + shapesIn(child),
                                      String(item).startsWith("QQuickShape") ? 1 : 0)
    }

    function test_symbols() {
        const known = createTemporaryObject(symbolComponent, testCase, { name: "xmark.circle.fill" })
        verify(known.known)
        compare(Tree.find(known, "unknownSymbol")[0].visible, false)
        compare(known.width, 20)

        const unknown = createTemporaryObject(symbolComponent, testCase, { name: "no.such.symbol" })
        verify(!unknown.known)
        verify(Tree.find(unknown, "unknownSymbol")[0].visible, "a visible placeholder")
    }

    // A menu entry or a row without a symbol passes an empty name: nothing is drawn, looked up or
    // logged. An unknown name is logged once.
    function test_anEmptyNameIsNoSymbol() {
        Fixture.clearLogMessages()
        const none = createTemporaryObject(symbolComponent, testCase, { name: "" })
        verify(!none.known)
        compare(Tree.find(none, "unknownSymbol")[0].visible, false)
        createTemporaryObject(menuItemComponent, testCase)
        createTemporaryObject(menuItemComponent, testCase, { glyph: "…" })
        compare(Fixture.logMessages(), [])

        createTemporaryObject(symbolComponent, testCase, { name: "no.such.symbol" })
        compare(Fixture.logMessages(), ["Unknown symbol"])
    }
}
