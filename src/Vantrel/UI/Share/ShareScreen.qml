// The share-as-image screen: a card with the shared part of the conversation and its dated footer,
// and Share, which renders a fresh copy of the card's content offscreen at the size of the area that
// holds the card and the button, at three times its size or more, and hands it to the model (which writes
// the PNG off the GUI thread and opens the share dialog). The button shows a spinner and takes no
// taps meanwhile. A completed share, or Close, asks the presenter to close the screen.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Styleguide
import Vantrel

Item {
    id: screen

    required property ShareMessageViewModel model
    // The row that draws one message in the preview (the message list's own row when unset).
    property Component rowDelegate
    signal closeRequested()

    readonly property alias card: card
    readonly property alias shareButton: shareButton
    readonly property alias imageArea: area
    readonly property alias shot: shot

    Component.onCompleted: model.screenOpened()
    Component.onDestruction: model.screenClosed()

    Connections {
        target: screen.model
        // Qt 6.4's qmllint takes Qt.callLater for a property, not the function it is.
        function onRenderRequested() { Qt.callLater(screen.renderShot) } // qmllint disable type
        function onCloseRequested() { screen.closeRequested() }
    }

    // The picture is drawn from its own fresh content, laid out at the whole area's size. It is kept
    // laid out ahead of a tap, and again after each change of the card, its rows made one per turn,
    // so that Share only renders it; a tap that comes before its last row fills the rest at once.
    function renderShot() {
        shot.preview.finishRows()
        if (!grab.grab(shot))
            screen.model.shareRendered(undefined)
    }

    ItemGrab {
        id: grab
        // The phone's scale at least: at a desktop's ratio of 1 the picture's text would be a few
        // pixels high.
        minimumScale: 3
        onGrabbed: image => screen.model.shareRendered(image)
    }

    // A grab renders the picture's content whole; the window never draws it.
    Item {
        opacity: 0
        ShareCardContent {
            id: shot
            objectName: "shot"
            width: area.width
            height: area.height
            stepwise: true
            model: screen.model
            rowDelegate: screen.rowDelegate
        }
    }

    Rectangle {
        id: background
        anchors.fill: parent
        color: Scheme.colors.appBackground
        Rectangle {
            anchors.fill: parent
            color: Scheme.colors.appForeground
            opacity: 0.06
        }
    }

    SheetBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: qsTr("Preview")
        onCloseClicked: screen.closeRequested()
    }

    Item {
        id: area
        objectName: "imageArea"
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom
                  leftMargin: 16; rightMargin: 16; bottomMargin: 16 }

        ShareCardContent {
            id: card
            objectName: "card"
            anchors { left: parent.left; right: parent.right; top: parent.top; bottom: shareButton.top; bottomMargin: 16 }
            model: screen.model
            rowDelegate: screen.rowDelegate
        }

        // The card's rounded corners (radius 34): the screen's own colour over the card's corners.
        Repeater {
            model: 4
            delegate: Item {
                required property int index
                readonly property bool atRight: index % 2 === 1
                readonly property bool atBottom: index >= 2
                x: atRight ? card.width - 34 : 0
                y: atBottom ? card.height - 34 : 0
                width: 34
                height: 34
                rotation: [0, 90, 270, 180][index]

                ShapeInWindow {
                    shape: Shape {
                        width: 34
                        height: 34
                        antialiasing: true
                        ShapePath {
                            strokeWidth: -1
                            fillColor: Qt.tint(Scheme.colors.appBackground,
                                               Qt.rgba(Scheme.colors.appForeground.r, Scheme.colors.appForeground.g,
                                                       Scheme.colors.appForeground.b, 0.06))
                            startX: 0; startY: 0
                            PathLine { x: 34; y: 0 }
                            PathArc { x: 0; y: 34; radiusX: 34; radiusY: 34; direction: PathArc.Counterclockwise }
                            PathLine { x: 0; y: 0 }
                        }
                    }
                }
            }
        }

        RoundedButton {
            id: shareButton
            objectName: "shareButton"
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            enabled: !screen.model.generating
            text: qsTr("Share")
            // The items inside name each other by id, which makes this assignment immediate instead of
            // deferred; the content is always ours, so only the deferral is lost.
            contentItem: Item { // qmllint disable deferred-property-id
                implicitWidth: label.implicitWidth
                implicitHeight: label.implicitHeight
                Text {
                    id: label
                    anchors.centerIn: parent
                    text: shareButton.text
                    textFormat: Text.PlainText
                    opacity: screen.model.generating ? 0 : 1
                    color: shareButton.foregroundColor
                    font.pixelSize: Typography.body
                    font.weight: Font.DemiBold
                }
                BusyIndicator {
                    objectName: "spinner"
                    anchors.centerIn: parent
                    height: label.implicitHeight + 4
                    width: height
                    opacity: screen.model.generating ? 1 : 0
                    running: screen.model.generating
                    palette.dark: "white"
                }
            }
            onClicked: screen.model.share()
        }
    }

    ShareDialog {
        objectName: "shareDialog"
        anchors.fill: parent
        model: screen.model
    }
}
