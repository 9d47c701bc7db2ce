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
