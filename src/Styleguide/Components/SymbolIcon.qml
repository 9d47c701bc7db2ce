import QtQuick
import Styleguide

// A symbol by the name the screens use ("xmark.circle.fill"), in one colour, size x size. A circled
// number ("3.circle.fill") is drawn as a disc with the number cut out in the background colour. An
// unknown name shows a visible placeholder (a red-framed question mark) and is logged. An empty name
// is no symbol: nothing is drawn or looked up (a menu entry or a row without one, as most entries
// of a picker's menu are).
Item {
    id: root

    property string name
    property real size: 17
    property color color: Scheme.colors.appForeground
    readonly property var _symbol: name !== "" ? Symbols.symbol(name) : ({})
    readonly property bool known: _symbol.paths !== undefined || _symbol.number !== undefined

    implicitWidth: size
    implicitHeight: size

    VectorShape {
        anchors.fill: parent
        visible: root._symbol.paths !== undefined
        vector: root._symbol
        color: root.color
    }

    Rectangle {
        anchors.fill: parent
        visible: root._symbol.number !== undefined
        radius: width / 2
        color: root.color

        Text {
            anchors.centerIn: parent
            text: root._symbol.number !== undefined ? root._symbol.number : ""
            textFormat: Text.PlainText
            color: Scheme.colors.appBackground
            font.pixelSize: root.size * (text.length > 1 ? 0.48 : 0.6)
            font.weight: Font.Bold
        }
    }

    Rectangle {
        objectName: "unknownSymbol"
        anchors.fill: parent
        visible: !root.known && root.name !== ""
        color: "transparent"
        border.color: Scheme.colors.systemRed
        border.width: 1

        Text {
            anchors.centerIn: parent
            text: "?"
            textFormat: Text.PlainText
            color: Scheme.colors.systemRed
            font.pixelSize: root.size * 0.7
            font.weight: Font.Bold
        }
    }
}
