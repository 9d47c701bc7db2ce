// The details of a model category: its icon (80 x 80, in its accent), its name and one line on it,
// and its feature rows, centred while they fit and scrolling when they do not; a Close button at the
// top trailing corner unless the window is wide. The view model hears of each appearance.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Styleguide
import Vantrel

Rectangle {
    id: view

    required property SegmentedModelSelectorViewModel viewModel
    // The category described, by its id ("qrm_4"); an unknown one shows the error.
    property string categoryId: "unknown"
    property bool showsCloseButton: true
    readonly property var details: viewModel.details(categoryId)
    readonly property color accent: details.accentColor !== "" ? Scheme.colors[details.accentColor.charAt(0).toLowerCase() + details.accentColor.slice(1)] : Scheme.colors.secondaryLabel

    signal closeClicked()

    // Once per showing, as each presentation makes its view anew.
    function shown() { viewModel.detailsShown(categoryId) }

    color: Scheme.colors.appBackground

    Flickable {
        id: flick
        objectName: "detailsScroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 2 * column.inset)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollIndicator.vertical: ScrollIndicator {}

        Column {
            id: column
            readonly property real inset: 16
            x: inset
            y: Math.max(inset, (flick.height - implicitHeight) / 2)
            width: flick.width - 2 * inset
            spacing: 28

            VectorShape {
                objectName: "detailsIcon"
                visible: view.details.icon !== ""
                anchors.horizontalCenter: parent.horizontalCenter
                width: 80
                height: 80
                vector: view.details.icon !== "" ? Symbols.image(view.details.icon) : ({})
                color: view.accent
            }
            Column {
                width: parent.width
                spacing: 16
                Text {
                    objectName: "detailsTitle"
                    width: parent.width
                    text: view.details.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Scheme.colors.label
                    font.pixelSize: Typography.title1 * 34 / 28
                    font.weight: Font.DemiBold
                }
                Text {
                    objectName: "detailsSubtitle"
                    width: parent.width
                    text: view.details.subtitle
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Scheme.colors.secondaryLabel
                    font.pixelSize: Typography.body
                }
            }
            Column {
                width: parent.width
                spacing: 16
                Repeater {
                    model: view.details.features
                    delegate: Row {
                        id: feature
                        required property var modelData
                        objectName: "feature_" + modelData.title
                        width: column.width
                        spacing: 16
                        Item {
                            width: 40
                            height: 24
                            SymbolIcon {
                                anchors.centerIn: parent
                                name: feature.modelData.symbol
                                size: 20
                                color: view.accent
                            }
                        }
                        Column {
                            width: parent.width - 56
                            spacing: 2
                            Text {
                                width: parent.width
                                text: feature.modelData.title
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                color: Scheme.colors.label
                                font.pixelSize: Typography.body
                                font.weight: Font.DemiBold
                            }
                            Text {
                                width: parent.width
                                visible: text !== ""
                                text: feature.modelData.subtitle
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                color: Scheme.colors.secondaryLabel
                                font.pixelSize: Typography.body
                            }
                        }
                    }
                }
            }
        }
    }

    AbstractButton {
        id: closeButton
        objectName: "detailsCloseButton"
        visible: view.showsCloseButton
        anchors { top: parent.top; right: parent.right; margins: 16 }
        width: 30
        height: 30
        Accessible.name: "Close"
        onClicked: view.closeClicked()
        // The circled cross in two colours: a faint disc, the cross in the secondary label colour.
        contentItem: Item {
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: Qt.rgba(Scheme.colors.appForeground.r, Scheme.colors.appForeground.g,
                               Scheme.colors.appForeground.b, 0.1)
            }
            SymbolIcon {
                anchors.centerIn: parent
                name: "xmark"
                size: 12
                color: Scheme.colors.secondaryLabel
            }
        }
        background: Item {}
    }
}
