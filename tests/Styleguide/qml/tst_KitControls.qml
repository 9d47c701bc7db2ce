import QtQuick
import QtTest
import Styleguide
import "Tree.js" as Tree

TestCase {
    id: testCase
    name: "KitControls"
    when: windowShown
    // The items made in the tests are its children: shown, so that they lay out and take input.
    visible: true
    width: 400
    height: 400

    Component {
        id: recordingComponent
        RecordingButton { text: "Record" }
    }
    Component {
        id: spinnerComponent
        SpinnerLogo {}
    }
    Component {
        id: dialogComponent
        ButReallyDialog {
            title: "Delete all conversations?"
            property int confirmations: 0
            onConfirmed: confirmations++
        }
    }
    Component {
        id: flickableComponent
        Flickable {
            id: flickable
            width: 100
            height: 200
            BounceIfNeeded { flickable: flickable }
        }
    }

    Component {
        id: gradientComponent
        Item {
            width: 100
            height: 100
            property alias gradient: gradient
            BackgroundGradient { id: gradient }
        }
    }

    function test_gradientReachesUnderTheSafeAreas() {
        WindowMetrics.top = 44
        WindowMetrics.bottom = 34
        const box = createTemporaryObject(gradientComponent, testCase)
        compare(box.gradient.y, -44)
        compare(box.gradient.height, 100 + 44 + 34)
        compare(box.gradient.x, 0)
        compare(box.gradient.gradient.stops[0].position, 0)
        compare(box.gradient.gradient.stops[2].position, 1, "the brand gradient ends at 1")
        WindowMetrics.top = 0
        WindowMetrics.bottom = 0
        compare(box.gradient.y, 0)
    }

    function test_recordingButtonLooks_data() {
        return [
            { tag: "action button", actionButton: true, text: "#000000", background: "#ffffff", alpha: 1 },
            { tag: "plain", actionButton: false, text: "#ffffff", background: "#ffffff", alpha: 0.01 }
        ]
    }
    function test_recordingButtonLooks(data) {
        const button = createTemporaryObject(recordingComponent, testCase, { actionButton: data.actionButton })
        compare(String(button.contentItem.color), data.text)
        fuzzyCompare(button.background.color.a, data.alpha, 0.005)
        compare(Qt.rgba(button.background.color.r, button.background.color.g, button.background.color.b, 1),
                Qt.color(data.background))
        compare(String(button.background.border.color), "#ffffff")
        compare(button.background.border.width, 1)
        compare(button.background.radius, 5)
        compare(button.leftPadding, 21)
        compare(button.topPadding, 18)
        compare(button.contentItem.font.pixelSize, 15)
        mousePress(button)
        compare(String(button.contentItem.color), data.text, "pressing changes nothing")
        mouseRelease(button)
    }

    function test_recordingButtonFillsTheWidthWhenAsked() {
        const button = createTemporaryObject(recordingComponent, testCase, { occupyMaxWidth: true })
        compare(button.width, testCase.width)
    }

    function test_spinnerLogoTurnsOnceShown() {
        const logo = createTemporaryObject(spinnerComponent, testCase, { isLoading: false })
        verify(logo.isLoading)
        compare(logo.width, 72)
        const shape = logo.children[0]
        tryVerify(() => shape.rotation > 0, 2000, "the logo turns")
    }

    function test_confirmationAnswers_data() {
        return [{ tag: "yes confirms", button: "yes", confirmations: 1 },
                { tag: "no only closes", button: "no", confirmations: 0 }]
    }
    function test_confirmationAnswers(data) {
        const dialog = createTemporaryObject(dialogComponent, testCase)
        dialog.open()
        tryCompare(dialog, "opened", true)
        const button = Tree.find(dialog.footer, data.button)[0]
        mouseClick(button)
        tryCompare(dialog, "visible", false)
        compare(dialog.confirmations, data.confirmations)
    }

    function test_bouncesOnlyWhenTheContentIsTaller() {
        const flickable = createTemporaryObject(flickableComponent, testCase, { contentHeight: 100 })
        compare(flickable.boundsBehavior, Flickable.StopAtBounds)
        flickable.contentHeight = 300
        compare(flickable.boundsBehavior, Flickable.DragAndOvershootBounds)
    }
}
