// The typing greeting: the typed text's units, each coming in on its own spring while the typed part
// and the caret stay centred together and the units still to come wait smaller and lower; a disc of
// a caret after the last typed unit. A deleted unit shrinks into its place and fades, giving up its
// width as it goes, and the units after it (themselves going) follow it, so the caret, which stands
// its gap after the text as drawn, walks back without ever covering a letter, while the rest moves
// over by half the width given up. Every frame reads the model's clock, so a clock that stands still
// gives a still picture. The caret flies into a new reply's typing indicator when the model says so.
pragma ComponentBehavior: Bound
import QtQuick
import Vantrel

Item {
    id: label

    required property TypingGreeting typing
    property string greeting
    // The time for deleting the whole old text.
    property real deletionSeconds: 0.3
    property color color: "white"
    // Whether each unit keeps the colour it was typed in, where the colour changes with each text
    // and the old text goes in its own; otherwise every shown unit takes a new colour at once.
    property bool unitsKeepTheirColor: true
    property color caretColor: color
    property int pixelSize: 32
    // The text typed last (the greeting once its typing has begun).
    readonly property string text: typing.typedText
    // While a unit still comes in or goes.
    readonly property bool moving: frames.running

    readonly property var units: typing.units
    readonly property int count: units.length
    readonly property real diameter: typing.caretDiameter
    readonly property real lineHeight: count > 0 ? units[0].height : 0
    readonly property real textLeft: count > 0 ? units[0].x : width / 2
    // This frame: each unit's spring, how far each removed unit has gone, the width the removed units
    // before each unit have given up, and where the shown part ends.
    property var progress: []
    property var removal: []
    property var givenUp: []
    property real end: textLeft
    // The gap closes with the last unit, so that an empty text centres the caret alone.
    readonly property real gap: Math.min(typing.caretGap, end - textLeft)
    // Text and caret are centred together.
    readonly property real shift: width / 2 - (textLeft + end + gap + diameter) / 2
    readonly property real textTop: (height - lineHeight) / 2
    property bool flying: false

    // The ease-in-out of a removed unit's way out.
    function eased(t) {
        return t * t * (3 - 2 * t)
    }
    // Read from the units themselves, not from the bindings over them: a new layout calls it as the
    // units change, when those bindings may not have followed yet.
    function step() {
        const list = units
        const left = list.length > 0 ? list[0].x : width / 2
        const endOf = i => i < 0 ? left : list[i].x + list[i].width
        let springs = []
        let gone = []
        let before = []
        let shown = left
        let given = 0
        let moving = false
        for (let i = 0; i < list.length; ++i) {
            const p = typing.progress(i)
            const r = typing.removal(i)
            const advance = endOf(i) - endOf(i - 1)
            springs.push(p)
            gone.push(r)
            before.push(given)
            shown += p * (1 - eased(r)) * advance
            given += eased(r) * advance
            moving = moving || p < 1 || (r > 0 && r < 1)
        }
        progress = springs
        removal = gone
        givenUp = before
        end = shown
        frames.running = moving
    }
    // The caret's image travels to rect in view and takes its width; hiding stays hidden meanwhile.
    function fly(view, hiding, rect) {
        if (flying || !caret.visible || !view)
            return
        const from = caret.mapToItem(view, 0, 0)
        const hidden = hiding ? hiding.visible : false
        if (hiding)
            hiding.visible = false
        flying = true
        const image = flight.createObject(view, {
            x: from.x, y: from.y, color: caret.color, scale: 1,
            toX: rect.x + rect.width / 2 - diameter / 2,
            toY: rect.y + rect.height / 2 - diameter / 2,
            toScale: rect.width / diameter
        })
        image.landed.connect(() => {
            image.destroy()
            if (hiding)
                hiding.visible = hidden
            flying = false
        })
        image.start()
    }

    onGreetingChanged: typing.setGreeting(greeting, deletionSeconds)
    // A new width lays the units out again, elsewhere: where the shown part ends moves with them,
    // also when no unit is moving and no frame would follow.
    onUnitsChanged: step()
    Component.onCompleted: {
        typing.setGreeting(greeting, deletionSeconds)
        step()
    }
    Binding {
        target: label.typing
        property: "pixelSize"
        value: label.pixelSize
    }
    Binding {
        target: label.typing
        property: "layoutWidth"
        value: label.width
    }
    Connections {
        target: label.typing
        function onTypingStarted() { label.step() }
        function onUnitRemoved() { label.step() }
        function onCaretFlight(view: Item, hiding: Item, rect: rect) { label.fly(view, hiding, rect) }
    }
    FrameAnimation {
        id: frames
        onTriggered: label.step()
    }

    Repeater {
        model: label.units
        delegate: Text {
            id: unit
            objectName: "unit"
            required property int index
            required property var modelData
            readonly property real p: label.progress.length > index ? label.progress[index] : 0
            readonly property real gone: label.eased(label.removal.length > index ? label.removal[index] : 0)
            // The label's colour when this unit came.
            property color typedColor

            x: modelData.x + label.shift - (label.givenUp.length > index ? label.givenUp[index] : 0)
            y: label.textTop + modelData.y
            width: modelData.width
            height: modelData.height
            text: modelData.text
            textFormat: Text.PlainText
            font: label.typing.font
            color: label.unitsKeepTheirColor ? typedColor : label.color
            opacity: p * (1 - gone)
            transform: [
                // Waiting to come in: smaller about its middle.
                Scale {
                    origin.x: unit.width / 2
                    origin.y: unit.height / 2
                    xScale: label.typing.waitingScale + (1 - label.typing.waitingScale) * unit.p
                    yScale: xScale
                },
                // Going: shrinking into its place, within the width it still holds.
                Scale {
                    origin.x: 0
                    origin.y: unit.height / 2
                    xScale: 1 - unit.gone
                    yScale: xScale
                },
                Translate {
                    y: (1 - unit.p) * label.typing.waitingDrop * unit.height + unit.gone * unit.height / 8
                }
            ]
            Component.onCompleted: typedColor = label.color
        }
    }

    Rectangle {
        id: caret
        objectName: "caret"
        width: label.diameter
        height: width
        radius: width / 2
        antialiasing: true
        visible: !label.flying
        color: label.caretColor
        Behavior on color {
            ColorAnimation { duration: 600 }
        }
        x: label.end + label.shift + label.gap
        y: label.textTop + (label.lineHeight - height) / 2
    }

    Component {
        id: flight
        Rectangle {
            id: image
            required property real toX
            required property real toY
            required property real toScale
            signal landed()
            function start() { travel.start() }

            z: 1000
            width: label.diameter
            height: width
            radius: width / 2
            antialiasing: true
            // Across in ease-out and down in ease-in: a curved path.
            ParallelAnimation {
                id: travel
                NumberAnimation { target: image; property: "x"; to: image.toX; duration: 180; easing.type: Easing.OutQuad }
                NumberAnimation { target: image; property: "y"; to: image.toY; duration: 180; easing.type: Easing.InQuad }
                NumberAnimation { target: image; property: "scale"; to: image.toScale; duration: 180 }
                onFinished: image.landed()
            }
        }
    }
}
