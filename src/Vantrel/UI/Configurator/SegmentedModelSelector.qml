// The model selector: a segment per category of the account (its icon in the accent colour while
// selected, its name, and the information symbol on the selected, known segment). A tap selects a
// segment's model; a tap on the selected segment opens its details, or closes them. The details are a
// 400 x 600 popover under the middle of the segment in a wide window and a drawer with a Close button
// in a compact one. Invisible, in its place, with fewer than two categories; it fades in and out.
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Styleguide
import Vantrel

Item {
    id: selector

    required property SegmentedModelSelectorViewModel viewModel
    // The main screen's presentation layer, through which the details go.
    required property PresentationLayer presenter
    property bool compact: true

    // The segment shown as selected; the control sets it on a tap.
    property var selectedCategory: null
    readonly property string selectedDefaultSlug: selectedCategory ? selectedCategory.defaultModelSlug : ""
    readonly property string selectedId: selectedCategory ? selectedCategory.id : "unknown"
    readonly property alias details: details
    readonly property alias control: control

    function followSelectedModel() {
        selectedCategory = viewModel.categoryForSelectedModel(selectedCategory)
    }
    function toggleDetails(category) {
        if (category.id === "unknown")
            return
        if (details.opened)
            presenter.dismiss()
        else
            presenter.present(details)
    }

    implicitHeight: control.implicitHeight
    opacity: viewModel.categories.length >= 2 ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }

    // Choosing a segment chooses its model; deriving the segment from the model chooses it again,
    // which tells nobody.
    onSelectedDefaultSlugChanged: {
        if (selectedDefaultSlug !== "")
            viewModel.select(selectedDefaultSlug)
    }
    onSelectedCategoryChanged: {
        if (control.selectedItem !== selectedCategory)
            control.selectedItem = selectedCategory
    }
    Component.onCompleted: followSelectedModel()
    // The categories arrive a moment after the model when the panel first shows.
    Connections {
        target: selector.viewModel
        function onSelectedModelChanged() { selector.followSelectedModel() }
        function onCategoriesChanged() { selector.followSelectedModel() }
    }

    SegmentedControl {
        id: control
        objectName: "modelSegments"
        width: parent.width
        support: selector.viewModel.segmentedControl
        items: selector.viewModel.categories
        segmentContent: segmentContent
        onSelectedItemChanged: {
            if (selector.selectedCategory !== selectedItem)
                selector.selectedCategory = selectedItem
        }
        onDoubleTapped: item => selector.toggleDetails(item)
    }

    Component {
        id: segmentContent
        Row {
            id: content
            property var segmentItem: ({})
            property bool segmentSelected: false
            readonly property color tint: segmentSelected && segmentItem.accentColor
                                          ? Scheme.colors[segmentItem.accentColor.charAt(0).toLowerCase() + segmentItem.accentColor.slice(1)]
                                          : Scheme.colors.secondaryLabel
            spacing: 6
            Item {
                width: 16
                height: 16
                anchors.verticalCenter: parent.verticalCenter
                VectorShape {
                    anchors.fill: parent
                    visible: content.segmentItem.icon !== ""
                    vector: content.segmentItem.icon ? Symbols.image(content.segmentItem.icon) : ({})
                    color: content.tint
                }
            }
            Text {
                objectName: "categoryName"
                anchors.verticalCenter: parent.verticalCenter
                text: content.segmentItem.name || ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: content.segmentSelected ? Scheme.colors.label : Scheme.colors.secondaryLabel
                font.pixelSize: Typography.footnote
                font.weight: Font.DemiBold
            }
            SymbolIcon {
                objectName: "infoSymbol"
                anchors.verticalCenter: parent.verticalCenter
                visible: content.segmentSelected && content.segmentItem.id !== "unknown"
                name: "info.circle.fill"
                size: 14
                color: Scheme.colors.secondaryLabel
            }
        }
    }

    Popup {
        id: details
        objectName: "modelDetails"

        readonly property point anchor: selector.viewModel.popoverAnchor(selector.selectedCategory)
        readonly property size ideal: selector.viewModel.popoverSize(!selector.compact)
        readonly property Item window: T.Overlay.overlay
        readonly property point origin: selector.mapToItem(window, anchor.x * selector.width,
                                                           anchor.y * selector.height)

        parent: T.Overlay.overlay
        modal: true
        padding: 0
        width: selector.compact ? (window ? window.width : 0) : Math.min(ideal.width, window ? window.width - 16 : 0)
        height: selector.compact ? (window ? window.height - 40 : 0)
                                 : Math.min(ideal.height, window ? window.height - origin.y - 16 : 0)
        x: selector.compact ? 0 : Math.max(8, Math.min(origin.x - width / 2, (window ? window.width : 0) - width - 8))
        y: selector.compact ? (window ? window.height - height : 0) : origin.y + 8
        T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, selector.compact ? 0.3 : 0.1) } // qmllint disable unqualified
        onOpened: detailsView.shown()
        onClosed: selector.presenter.closed(details)
        background: Rectangle {
            radius: 12
            color: Scheme.colors.appBackground
            border.color: Scheme.colors.inputMessageBorder
            // The popover's arrow, pointing up at the segment.
            Rectangle {
                visible: !selector.compact
                x: details.origin.x - details.x - width / 2
                y: -width / 2
                width: 14
                height: 14
                rotation: 45
                color: Scheme.colors.appBackground
                border.color: Scheme.colors.inputMessageBorder
                z: -1
            }
        }
        // The popup tells the details by their id that they came on screen.
        contentItem: Item { // qmllint disable deferred-property-id
            clip: true
            ModelDetailsView {
                id: detailsView
                anchors.fill: parent
                anchors.margins: 1
                radius: 12
                viewModel: selector.viewModel
                categoryId: selector.selectedId
                showsCloseButton: selector.compact
                onCloseClicked: selector.presenter.dismiss()
            }
        }
    }
}
