// The launch screen: the launch image, 26 by 26, at the centre of the launch colour, always dark.
import QtQuick
import Styleguide

Rectangle {
    id: view

    property int darkRequest: 0

    color: Scheme.colors.launchImageBackground

    Component.onCompleted: darkRequest = Appearance.requestForcedDark()
    Component.onDestruction: Appearance.releaseForcedDark(darkRequest)

    VectorShape {
        objectName: "launchImage"
        anchors.centerIn: parent
        width: 26
        height: 26
        vector: Symbols.logo()
        color: "white"
    }
}
