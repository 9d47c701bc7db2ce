import QtQuick
import Styleguide

// Every symbol the screens name, a circled number and an unknown name (its placeholder).
Rectangle {
    id: root

    property var fixtures

    color: Scheme.colors.appBackground

    Grid {
        x: 12
        y: 16
        columns: 4
        columnSpacing: 4
        rowSpacing: 10

        Repeater {
            // The names reach QML as a JavaScript array, which qmllint of Qt 6.4 takes for a list without its
            // methods.
            model: Symbols.names().concat(["7.circle.fill", "12.circle.fill", "no.such.symbol"]) // qmllint disable type

            Column {
                required property string modelData
                width: 87
                spacing: 3

                SymbolIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: parent.modelData
                    size: 22
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: parent.modelData
                    textFormat: Text.PlainText
                    color: Scheme.colors.secondaryLabel
                    font.pixelSize: 8
                    elide: Text.ElideMiddle
                }
            }
        }
    }
}
