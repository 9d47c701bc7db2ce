import QtQuick
import Styleguide

// The shared controls: rounded buttons, recording buttons, the progress indicator, the waveform,
// segmented controls in both sizes, async buttons in their three states, and the kit's shapes.
Rectangle {
    id: root

    property var fixtures

    color: Scheme.colors.appBackground

    component Label: Text {
        color: Scheme.colors.secondaryLabel
        font.pixelSize: Typography.caption1
        font.weight: Font.DemiBold
        textFormat: Text.PlainText
    }

    Column {
        x: 16
        y: 14
        width: parent.width - 32
        spacing: 8

        Label { text: "ROUNDED BUTTONS" }
        RoundedButton { width: parent.width; text: "Continue" }
        Row {
            width: parent.width
            spacing: 8
            RoundedButton { width: (parent.width - 8) / 2; text: "Disabled"; enabled: false }
            RoundedButton { width: (parent.width - 8) / 2; text: "Delete"; role: RoundedButton.Destructive }
        }

        Label { text: "RECORDING BUTTONS · PROGRESS · WAVEFORM" }
        Rectangle {
            width: parent.width
            height: 76
            radius: 12
            // The kit's palette is a table keyed by name (spelled as the kit spells it), which qmllint cannot
            // see into.
            color: Brand.kit.staticBackgrounColor // qmllint disable type

            Row {
                anchors.centerIn: parent
                spacing: 12
                RecordingButton { text: "Record"; actionButton: true }
                RecordingButton { text: "Cancel" }
                ProgressIndicator { anchors.verticalCenter: parent.verticalCenter; color: "white" }
                WaveformDisplay {
                    anchors.verticalCenter: parent.verticalCenter
                    color: "white"
                    samples: [0, 0.1, 0.3, 0.6, 0.9, 1, 1.4, 0.7, 0.4, 0.2, NaN, 0.5, 0.8, 0.3, 0.05]
                        // Qt 6.4's qmllint takes an array literal for a list without JavaScript's array
                        // methods.
                        .map((value, i) => ({ id: String(i), value: value })) // qmllint disable type
                }
            }
        }
        Row {
            spacing: 16
            ProgressIndicator { anchors.verticalCenter: parent.verticalCenter }
            WaveformDisplay {
                // Qt 6.4's qmllint takes an array literal for a list without JavaScript's array methods.
                samples: [0.2, 0.5, 0.8, 1, 0.6, 0.3, 0, 0.45, 0.9, 0.35].map((value, i) => ({ id: String(i), value: value })) // qmllint disable type
            }
        }

        Label { text: "SEGMENTED CONTROL" }
        SegmentedControl {
            width: parent.width
            support: root.fixtures.segmentedControl
            items: [{ id: "fast", title: "Fast" }, { id: "balanced", title: "Balanced" }, { id: "deep", title: "Deep" }]
            selectedItem: items[1]
        }
        SegmentedControl {
            width: parent.width
            support: root.fixtures.compactSegmentedControl
            items: [{ id: "day", title: "Day" }, { id: "week", title: "Week" }, { id: "month", title: "Month" }, { id: "year", title: "Year" }]
            selectedItem: items[0]
        }

        Label { text: "ASYNC BUTTONS: IDLE · RUNNING · AFTER 150 MS" }
        Row {
            spacing: 24
            AsyncButton { title: "Refresh"; asyncAction: () => new Promise(() => {}) }
            AsyncButton {
                id: running
                title: "Refresh"
                actionOptions: AsyncButtonModel.DisableButton
                asyncAction: () => new Promise(() => {})
                Component.onCompleted: running.clicked()
            }
            AsyncButton {
                id: spinning
                title: "Refresh"
                asyncAction: () => new Promise(() => {})
                Component.onCompleted: spinning.clicked()
            }
            AsyncButton { symbolName: "arrow.clockwise"; asyncAction: () => new Promise(() => {}) }
        }

        Label { text: "SPINNER LOGO · SYMBOLS · SHAPES" }
        Row {
            spacing: 16
            SpinnerLogo { width: 56; height: 56 }
            Column {
                spacing: 8
                anchors.verticalCenter: parent.verticalCenter
                Row {
                    spacing: 10
                    SymbolIcon { name: "xmark.circle.fill"; size: 24 }
                    SymbolIcon { name: "arrow.up.circle.fill"; size: 24; color: Scheme.colors.accentColor }
                    SymbolIcon { name: "moon.fill"; size: 24 }
                    SymbolIcon { name: "3.circle.fill"; size: 24 }
                    SymbolIcon { name: "no.such.symbol"; size: 24 }
                }
                Row {
                    spacing: 10
                    Rectangle {
                        width: 60
                        height: 32
                        color: Scheme.colors.backgroundCode
                        EdgeBorder { borderWidth: 2; edges: [EdgeBorder.BottomEdge, EdgeBorder.LeadingEdge]; color: Scheme.colors.accentColor }
                    }
                    RoundedCornerShape {
                        width: 60
                        height: 32
                        radius: 12
                        corners: RoundedCornerShape.TopLeftCorner | RoundedCornerShape.BottomRightCorner
                        // The brand colours are a table keyed by name, which qmllint cannot see into.
                        color: Brand.colors.orange // qmllint disable type
                    }
                    Item {
                        width: 60
                        height: 32
                        clip: true
                        BackgroundGradient {}
                    }
                }
            }
        }
    }
}
