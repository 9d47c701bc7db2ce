import QtQuick
import QtQuick.Shapes
import QtQuick.Templates as T
import Styleguide

// A button whose action runs asynchronously: asyncAction is a function that may return a promise. By
// its options the button is disabled while the action runs and shows a spinner in place of its label
// (whose space it keeps) once the action has run for 150 ms. The label is the title, or the symbol
// named by symbolName.
T.AbstractButton {
    id: root

    property var asyncAction: null
    property alias actionOptions: model.options
    property string title
    property string symbolName
    property color color: Scheme.colors.accentColor
    readonly property alias progressVisible: model.progressVisible

    enabled: !model.disabled
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    padding: 6

    AsyncButtonModel {
        id: model
    }

    onClicked: {
        const run = model.begin()
        const end = () => model.end(run)
        let result
        try {
            result = root.asyncAction ? root.asyncAction() : undefined
        } catch (error) {
            end()
            console.warn("An async button's action failed:", error)
            return
        }
        Promise.resolve(result).then(end, error => {
            end()
            console.warn("An async button's action failed:", error)
        })
    }

    // The items inside name each other by id, which makes this assignment immediate instead of deferred; the
    // content is always ours, so only the deferral is lost.
    contentItem: Item { // qmllint disable deferred-property-id
        implicitWidth: Math.max(label.implicitWidth, spinner.implicitWidth)
        implicitHeight: Math.max(label.implicitHeight, spinner.implicitHeight)

        Item {
            id: label
            objectName: "label"
            anchors.centerIn: parent
            implicitWidth: root.symbolName ? symbol.width : text.implicitWidth
            implicitHeight: root.symbolName ? symbol.height : text.implicitHeight
            opacity: model.progressVisible ? 0 : 1

            Text {
                id: text
                anchors.centerIn: parent
                visible: !root.symbolName
                text: root.title
                textFormat: Text.PlainText
                color: root.color
                opacity: root.enabled ? 1 : 0.4
                font.pixelSize: Typography.body
            }
            SymbolIcon {
                id: symbol
                anchors.centerIn: parent
                visible: !!root.symbolName
                name: root.symbolName || "circle.fill"
                size: Typography.body * 1.2
                color: root.color
                opacity: root.enabled ? 1 : 0.4
            }
        }

        // The indeterminate spinner: an open ring turning once a second.
        Item {
            id: spinner
            objectName: "spinner"
            anchors.centerIn: parent
            width: 20
            height: 20
            visible: model.progressVisible

            ShapeInWindow {
                shape: Shape {
                    width: 20
                    height: 20
                    antialiasing: true

                    ShapePath {
                        strokeColor: Scheme.colors.secondaryLabel
                        strokeWidth: 2.5
                        fillColor: "transparent"
                        capStyle: ShapePath.RoundCap

                        PathAngleArc { centerX: 10; centerY: 10; radiusX: 8.5; radiusY: 8.5; startAngle: 0; sweepAngle: 270 }
                    }
                }
            }

            RotationAnimation on rotation {
                running: spinner.visible
                from: 0
                to: 360
                duration: 1000
                loops: Animation.Infinite
            }
        }
    }
}
