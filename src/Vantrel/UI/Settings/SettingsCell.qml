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
    Text {
        objectName: "title"
        Layout.fillWidth: true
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
        // Up to 60 % of the row; a longer value (an id) loses its middle.
        Layout.preferredWidth: implicitWidth
        Layout.maximumWidth: cell.width * 0.6
        text: cell.value
        textFormat: Text.PlainText
        elide: Text.ElideMiddle
        horizontalAlignment: Text.AlignRight
        color: Scheme.colors.secondaryLabel
        font.pixelSize: Typography.body
        Accessible.ignored: true
    }
}
