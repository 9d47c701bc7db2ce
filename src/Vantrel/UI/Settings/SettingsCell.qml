// The one row label of the settings screens: an optional symbol in a 28-pixel frame (none leaves no
// room for it), the title, and at the trailing edge a spinner while loading, else the value. It has
// no behaviour of its own: rows, links, toggles and buttons use it as their label. A screen reader
// reads it as one element.
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Styleguide

RowLayout {
    id: cell

    // A symbol name (Symbols); empty shows none.
    property string imageName
    property string title
    // Empty shows none.
    property string value
    property bool isLoading: false
    property color titleColor: Scheme.colors.label
    property int titleWeight: Font.Normal

    spacing: 8
    Accessible.role: Accessible.StaticText
    Accessible.name: cell.isLoading || cell.value.length === 0 ? cell.title : cell.title + ", " + cell.value

    Item {
        objectName: "iconFrame"
        visible: cell.imageName.length > 0
        Layout.preferredWidth: 28
        Layout.preferredHeight: 28
        Accessible.ignored: true

        SymbolIcon {
            anchors.centerIn: parent
            name: cell.imageName
            size: Typography.body
            color: cell.titleColor
        }
    }
    // Title and value each take their whole width while both fit; in a row too narrow for both
    // they give way together, the title down to a floor below which it wraps, the value down to
    // one at which its middle is dropped. The floors are fixed widths: a hint computed from the
    // cell's own width changes in the middle of the layout that sets that width, and is lost.
    Text {
        objectName: "title"
        Layout.fillWidth: true
        Layout.minimumWidth: Math.min(implicitWidth, 120)
        text: cell.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: cell.titleColor
        font.pixelSize: Typography.body
        font.weight: cell.titleWeight
        Accessible.ignored: true
    }
    BusyIndicator {
        objectName: "spinner"
        visible: cell.isLoading
        running: cell.isLoading
        Layout.preferredWidth: 22
        Layout.preferredHeight: 22
        Accessible.ignored: true
    }
    Text {
        objectName: "value"
        visible: !cell.isLoading && cell.value.length > 0
        // Filling, but never past its own text (rounded up, as the layout rounds widths): a value
        // that does not fill keeps a fixed width.
        Layout.fillWidth: true
        Layout.maximumWidth: Math.ceil(implicitWidth)
        Layout.minimumWidth: Math.min(implicitWidth, 64)
        text: cell.value
        textFormat: Text.PlainText
        elide: Text.ElideMiddle
        horizontalAlignment: Text.AlignRight
        color: Scheme.colors.secondaryLabel
        font.pixelSize: Typography.body
        Accessible.ignored: true
    }
}
