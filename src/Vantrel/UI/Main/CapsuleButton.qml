// A bold symbol button of the top bar's capsule, framed to the control size.
import QtQuick
import QtQuick.Controls.Basic
import Styleguide

AbstractButton {
    id: button

    property string symbol
    property real controlSize: 50

    implicitWidth: controlSize
    implicitHeight: controlSize
    contentItem: Item {
        SymbolIcon {
            anchors.centerIn: parent
            name: button.symbol
            size: Math.min(20, button.controlSize)
            color: Scheme.colors.appForeground
            opacity: button.down ? 0.5 : 1
        }
    }
    background: Item {}
}
