import QtQuick
import Styleguide
import Scenes

// What the exported picture holds: the card's content laid out at the size of the share screen's image
// area (the card, the spacing and the button together), without the card's rounded corners.
Rectangle {
    property var fixtures
    color: Scheme.colors.appBackground

    Loader {
        anchors { fill: parent; topMargin: 52; leftMargin: 16; rightMargin: 16; bottomMargin: 16 }
        Component.onCompleted: setSource("qrc:/Vantrel/ShareCardContent.qml", { model: ShareScenes.shareModel() })
    }
}
