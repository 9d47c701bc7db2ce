import QtQuick
import Styleguide

// The app's logo, 72 x 72, turning one full ease-in-out turn every 1.5 s for as long as it is on
// screen (the turning starts when it appears).
Item {
    id: root

    property bool isLoading: false
    property color color: Scheme.colors.appForeground

    implicitWidth: 72
    implicitHeight: 72
    Component.onCompleted: isLoading = true

    VectorShape {
        id: logo
        anchors.fill: parent
        vector: Symbols.logo()
        color: root.color

        RotationAnimation on rotation {
            running: root.isLoading && root.visible
            from: 0
            to: 360
            duration: 1500
            easing.type: Easing.InOutQuad
            loops: Animation.Infinite
        }
    }
}
