import QtQuick
import QtTest
import Styleguide

TestCase {
    id: testCase
    name: "RoundedButton"
    when: windowShown
    // The items made in the tests are its children: shown, so that they lay out and take input.
    visible: true
    width: 300
    height: 100

    Component {
        id: buttonComponent
        RoundedButton { width: 280; text: "Continue" }
    }

    function test_primaryLook() {
        const button = createTemporaryObject(buttonComponent, testCase)
        compare(button.background.color, Scheme.colors.accentColor)
        compare(String(button.contentItem.color), "#ffffff")
        compare(button.contentItem.font.weight, Font.DemiBold)
        compare(button.background.radius, 12)
        compare(button.width, 280)
    }

    function test_disabledHasAHalfOpaqueBackground() {
        const button = createTemporaryObject(buttonComponent, testCase, { enabled: false })
        fuzzyCompare(button.background.color.a, 0.5, 0.01)
        compare(button.background.color.r, Scheme.colors.accentColor.r)
    }

    function test_pressedIsDarkenedByATenthOfBlack() {
        const button = createTemporaryObject(buttonComponent, testCase)
        const overlay = button.background.children[0]
        compare(overlay.opacity, 0)
        mousePress(button)
        compare(overlay.opacity, 0.1)
        compare(String(overlay.color), "#000000")
        mouseRelease(button)
        compare(overlay.opacity, 0)
    }

    function test_destructiveLook() {
        const button = createTemporaryObject(buttonComponent, testCase, { role: RoundedButton.Destructive })
        compare(button.contentItem.color, Scheme.colors.systemRed)
        compare(button.background.color, Scheme.colors.roundedRectangleButtonDestructiveBackground)
    }
}
