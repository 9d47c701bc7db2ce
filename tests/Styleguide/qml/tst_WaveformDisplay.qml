import QtQuick
import QtTest
import "Tree.js" as Tree
import Styleguide

TestCase {
    id: testCase
    name: "WaveformDisplay"
    when: windowShown
    // The items made in the tests are its children: shown, so that they lay out and take input.
    visible: true
    width: 200
    height: 100


    Component {
        id: waveformComponent
        WaveformDisplay {}
    }

    function bars(waveform) {
        return Tree.kids(waveform.children[0]).filter(child => child.children.length === 1)
                       .map(slot => slot.children[0])
    }

    function test_barHeights_data() {
        return [
            { tag: "half of 25", value: 0.5, maxHeight: 25, height: 12.5 },
            { tag: "not a number is silence", value: NaN, maxHeight: 25, height: 2 },
            { tag: "zero", value: 0, maxHeight: 25, height: 2 },
            { tag: "below zero", value: -1, maxHeight: 25, height: 2 },
            { tag: "full", value: 1, maxHeight: 25, height: 25 },
            { tag: "above full", value: 1.5, maxHeight: 25, height: 25 },
            { tag: "max below 2, quiet", value: 0.1, maxHeight: 1, height: 1 },
            { tag: "max below 2, loud", value: 1, maxHeight: 1, height: 1 },
            { tag: "max below 2, not a number", value: NaN, maxHeight: 1.5, height: 1.5 }
        ]
    }
    function test_barHeights(data) {
        const waveform = createTemporaryObject(waveformComponent, testCase,
                                               { maxHeight: data.maxHeight, samples: [{ id: "a", value: data.value }] })
        const bar = bars(waveform)[0]
        compare(bar.height, data.height)
        compare(bar.width, 2)
    }

    function test_quietBarsLoseTheirColour() {
        const waveform = createTemporaryObject(waveformComponent, testCase, {
            color: "#ff0000",
            samples: [{ id: "a", value: 0 }, { id: "b", value: 1 }, { id: "c", value: 2 }, { id: "d", value: NaN }]
        })
        const [silent, full, over, nan] = bars(waveform)
        verify(silent.color.r === silent.color.g && silent.color.g === silent.color.b, "grey")
        compare(String(full.color), "#ff0000")
        compare(String(over.color), "#ff0000")
        compare(String(nan.color), String(silent.color))
    }

    function test_rowOfBars() {
        const waveform = createTemporaryObject(waveformComponent, testCase, {
            samples: [{ id: "a", value: 0.5 }, { id: "b", value: 0.5 }, { id: "c", value: 0.2 }]
        })
        compare(bars(waveform).length, 3)
        compare(waveform.implicitWidth, 3 * 2 + 2 * 2)
        const empty = createTemporaryObject(waveformComponent, testCase, { samples: [] })
        compare(bars(empty).length, 0)
    }
}
