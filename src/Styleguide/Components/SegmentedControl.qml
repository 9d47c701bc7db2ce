pragma ComponentBehavior: Bound
import QtQuick
import Styleguide

// A row of equal-width segments on a translucent rounded capsule, the selected one marked by a
// highlight that slides to the tapped segment. Tapping another segment selects it with a medium
// haptic; tapping the selected one reports it through doubleTappedItem (and doubleTapped) instead.
// Items are objects with an id; an item is selected when selectedItem has the same id. The metrics
// are compact while the experimental interface is on. A segment shows its label text, or, when
// segmentContent is set, an instance of it given the segment's item (segmentItem) and whether it is
// selected (segmentSelected), centred in the segment.
Item {
    id: root

    required property SegmentedControlSupport support
    property var items: []
    property var selectedItem: null
    property var doubleTappedItem: null
    // The label text of an item.
    property var labelText: item => String(item.title !== undefined ? item.title : item.id)
    property Component segmentContent: null

    signal doubleTapped(var item)

    readonly property real outerInset: support.compact ? 2 : 4
    readonly property real rowHeight: support.compact ? 32 : 50
    readonly property real labelInset: support.compact ? 6 : 10
    readonly property real cornerRadius: 12
    readonly property real highlightRadius: cornerRadius - outerInset
    readonly property int selectedIndex: {
        if (selectedItem === null || selectedItem === undefined)
            return -1
        for (let i = 0; i < items.length; ++i)
            if (items[i].id === selectedItem.id)
                return i
        return -1
    }
    readonly property real _segmentWidth: items.length > 0 ? segments.width / items.length : 0

    function isSelected(item) {
        return selectedItem !== null && selectedItem !== undefined && selectedItem.id === item.id
    }
    function tap(item) {
        if (isSelected(item)) {
            doubleTappedItem = item
            doubleTapped(item)
            return
        }
        support.playSelection()
        selectedItem = item
    }

    implicitHeight: rowHeight
    implicitWidth: 280

    Rectangle {
        objectName: "capsule"
        anchors.fill: parent
        radius: root.cornerRadius
        color: Scheme.colors.ultraThinMaterial
    }

    Rectangle {
        objectName: "highlight"
        visible: root.selectedIndex >= 0
        x: segments.x + Math.max(root.selectedIndex, 0) * root._segmentWidth
        y: segments.y
        width: root._segmentWidth
        height: segments.height
        radius: root.highlightRadius
        color: Scheme.colors.segmentedControlSelectedBackground

        // A spring of response 0.55 played at three times its speed, without the overshoot.
        Behavior on x { NumberAnimation { duration: 183; easing.type: Easing.OutCubic } }
    }

    Row {
        id: segments
        x: root.outerInset
        y: root.outerInset
        width: root.width - 2 * root.outerInset
        height: root.rowHeight - 2 * root.outerInset

        Repeater {
            model: root.items

            MouseArea {
                id: segment

                required property var modelData
                readonly property bool selected: root.isSelected(modelData)

                objectName: "segment"
                width: root._segmentWidth
                height: segments.height
                onClicked: root.tap(modelData)

                Loader {
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, parent.width - 12)
                    active: root.segmentContent !== null
                    sourceComponent: root.segmentContent
                    // The content declares segmentItem and segmentSelected; the loader cannot know it.
                    onLoaded: {
                        item.segmentItem = Qt.binding(() => segment.modelData)
                        item.segmentSelected = Qt.binding(() => segment.selected)
                    }
                }

                Text {
                    visible: root.segmentContent === null
                    anchors.fill: parent
                    anchors.leftMargin: 6
                    anchors.rightMargin: 6
                    anchors.topMargin: root.labelInset
                    anchors.bottomMargin: root.labelInset
                    // labelText is a function the control's user may replace, so a property; qmllint wants a
                    // method.
                    text: root.labelText(segment.modelData) // qmllint disable type
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: Typography.footnote
                    font.weight: Font.DemiBold
                    color: segment.selected ? Scheme.colors.label : Scheme.colors.secondaryLabel

                    Behavior on color { ColorAnimation { duration: 183; easing.type: Easing.OutCubic } }
                }
            }
        }
    }
}
