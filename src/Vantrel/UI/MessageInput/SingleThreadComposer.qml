import QtQuick
import Styleguide
import Vantrel

// The composer as the conversation shows it, with the new-chat slide: dragging it to the right
// (touch anywhere, a mouse only from outside the text, which a mouse drag selects) moves it and the
// "New chat" label that follows it; the slide model decides the travel, the impacts and the commit,
// which it announces once the 0.1 s spring-back has run. playNewChatHint() shows the gesture.
Rectangle {
    id: root

    required property ComposerLogic logic
    required property NewChatSlideModel slide
    readonly property alias composer: composer
    readonly property alias label: label

    // How long the next change of the slide's frame animates; 0 follows the finger.
    property int _duration: 0
    property bool _cancelled: false
    property bool _ignored: false
    // The released state of an event point (QEventPoint::Released), which 6.4 does not name in QML.
    readonly property int _pointReleased: 0x08

    function playNewChatHint() {
        _duration = slide.hintOutMs
        slide.hintPeak(label.implicitWidth)
        hintTimer.restart()
    }

    function _springBack(cancelled) {
        _duration = slide.springBackMs
        if (cancelled)
            slide.cancel()
        else
            slide.release()
        springBackTimer.restart()
    }

    implicitWidth: composer.implicitWidth
    implicitHeight: composer.implicitHeight
    color: Scheme.colors.appBackground

    Composer {
        id: composer
        width: root.width
        logic: root.logic
        transform: Translate {
            x: root.slide.offset
            Behavior on x {
                enabled: root._duration > 0
                NumberAnimation { duration: root._duration; easing.type: Easing.OutCubic }
            }
        }
    }

    Text {
        id: label
        objectName: "newChatLabel"
        x: -width
        height: composer.height
        text: qsTr("New chat")
        textFormat: Text.PlainText
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: Typography.footnote
        color: Scheme.colors.label
        opacity: root.slide.labelOpacity
        Behavior on opacity {
            enabled: root._duration > 0
            NumberAnimation { duration: root._duration }
        }
        transform: [
            Scale {
                origin.x: label.width / 2
                origin.y: label.height / 2
                xScale: root.slide.labelScale
                yScale: root.slide.labelScale
            },
            Translate {
                x: root.slide.offset
                Behavior on x {
                    enabled: root._duration > 0
                    NumberAnimation { duration: root._duration; easing.type: Easing.OutCubic }
                }
            }
        ]
    }

    DragHandler {
        id: drag
        target: null
        yAxis.enabled: false
        onActiveChanged: {
            if (active) {
                const start = composer.field.mapFromItem(root, centroid.pressPosition.x, centroid.pressPosition.y)
                root._ignored = centroid.device.type === PointerDevice.Mouse && composer.field.contains(start)
                root._cancelled = false
                if (root._ignored)
                    return
                root._duration = 0
                root.slide.begin(label.implicitWidth, root.width)
                root.slide.move(translation.x)
            } else if (!root._ignored) {
                Qt.callLater(() => root._springBack(root._cancelled))
            }
        }
        onTranslationChanged: {
            if (active && !root._ignored)
                root.slide.move(translation.x)
        }
        // A grab taken away while the point is still down (by the system or another handler) is a
        // cancel; the grab a lift ends is no cancel, though Qt reports it as one too.
        onGrabChanged: (transition, point) => {
            if (transition === PointerDevice.CancelGrabExclusive && point.state !== root._pointReleased)
                root._cancelled = true
        }
    }

    Timer {
        id: springBackTimer
        interval: root.slide.springBackMs
        onTriggered: {
            root._duration = 0
            root.slide.springBackFinished()
        }
    }
    Timer {
        id: hintTimer
        interval: root.slide.hintOutMs
        onTriggered: {
            root._duration = root.slide.hintSettleMs
            root.slide.hintPeakReached()
            hintSettleTimer.restart()
        }
    }
    Timer {
        id: hintSettleTimer
        interval: root.slide.hintSettleMs
        onTriggered: root._duration = 0
    }
}

