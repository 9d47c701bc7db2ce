import QtQuick
import QtTest
import Styleguide

TestCase {
    id: testCase
    name: "TouchDownUp"
    when: windowShown
    // The items made in the tests are its children: shown, so that they lay out and take input.
    visible: true
    width: 400
    height: 400

    Component {
        id: areaComponent
        Rectangle {
            width: 100
            height: 100
            property var reports: []
            property int clicks: 0
            MouseArea { anchors.fill: parent; onClicked: parent.clicks++ }
            TouchDownUp { onPressed: down => parent.reports = parent.reports.concat([down]) }
        }
    }

    function test_pressAndReleaseReportedOnceEach() {
        const area = createTemporaryObject(areaComponent, testCase)
        mousePress(area, 10, 10)
        compare(area.reports, [true])
        mouseMove(area, 60, 60)
        mouseMove(area, 350, 380)
        compare(area.reports, [true], "moving reports nothing")
        mouseRelease(area, 350, 380)
        compare(area.reports, [true, false])
    }

    function test_theContentStillGetsItsEvents() {
        const area = createTemporaryObject(areaComponent, testCase)
        mouseClick(area, 50, 50)
        compare(area.clicks, 1)
        compare(area.reports, [true, false])
    }
}
