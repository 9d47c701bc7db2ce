import QtQuick
import QtTest
import "Tree.js" as Tree
import Styleguide
import StyleguideTest

TestCase {
    id: testCase
    name: "SegmentedControl"
    when: windowShown
    // The items made in the tests are its children: shown, so that they lay out and take input.
    visible: true
    width: 400
    height: 200

    readonly property var models: [{ id: "fast", title: "Fast" }, { id: "balanced", title: "Balanced" },
                                   { id: "deep", title: "Deep" }]


    Component {
        id: controlComponent
        SegmentedControl {
            width: 300
            support: Fixture.segmentedControl
        }
    }

    function init() {
        Fixture.clearHaptics()
    }

    function test_tapSelectsWithOneMediumImpact() {
        const control = createTemporaryObject(controlComponent, testCase, { items: models })
        compare(Tree.find(control, "highlight")[0].visible, false, "nothing selected")
        mouseClick(Tree.find(control, "segment")[1])
        compare(control.selectedItem.id, "balanced")
        compare(Fixture.haptics(), ["impact medium", "prepareImpact medium"])
        verify(Tree.find(control, "highlight")[0].visible)
        mouseClick(Tree.find(control, "segment")[2])
        compare(control.selectedItem.id, "deep")
        compare(Fixture.haptics().filter(call => call === "impact medium").length, 2)
    }

    function test_tapOnTheSelectedSegmentIsADoubleTap() {
        const control = createTemporaryObject(controlComponent, testCase, { items: models, selectedItem: models[0] })
        const doubleTaps = createTemporaryObject(spyComponent, testCase, { target: control })
        const segment = Tree.find(control, "segment")[0]
        mouseClick(segment)
        mouseClick(segment)
        compare(control.doubleTappedItem.id, "fast")
        compare(doubleTaps.count, 2)
        compare(control.selectedItem.id, "fast")
        compare(Fixture.haptics(), [], "no haptic")
    }

    Component {
        id: spyComponent
        SignalSpy { signalName: "doubleTapped" }
    }

    function test_metrics_data() {
        return [
            { tag: "regular", compact: false, height: 50, inset: 4, highlightRadius: 8 },
            { tag: "experimental interface", compact: true, height: 32, inset: 2, highlightRadius: 10 }
        ]
    }
    function test_metrics(data) {
        const control = createTemporaryObject(controlComponent, testCase, {
            items: models, selectedItem: models[1],
            support: data.compact ? Fixture.compactSegmentedControl : Fixture.segmentedControl
        })
        compare(control.height, data.height)
        const highlight = Tree.find(control, "highlight")[0]
        compare(highlight.y, data.inset)
        compare(highlight.height, data.height - 2 * data.inset)
        compare(highlight.radius, data.highlightRadius)
        compare(Tree.find(control, "capsule")[0].radius, 12)
        const segments = Tree.find(control, "segment")
        compare(segments[0].width, (300 - 2 * data.inset) / 3)
        compare(segments[2].width, segments[0].width)
    }

    function test_emptyItemsDrawOnlyTheCapsule() {
        const control = createTemporaryObject(controlComponent, testCase, { items: [] })
        compare(Tree.find(control, "segment").length, 0)
        compare(Tree.find(control, "highlight")[0].visible, false)
        const capsule = Tree.find(control, "capsule")[0]
        compare(capsule.height, 50)
        verify(capsule.visible)
    }
}
