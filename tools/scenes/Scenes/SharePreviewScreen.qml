import QtQuick
import Scenes

// The share-as-image screen: a prompt and its reply in the card, the dated footer and Share.
Item {
    property var fixtures

    Loader {
        anchors.fill: parent
        Component.onCompleted: setSource("qrc:/Vantrel/ShareScreen.qml", { model: ShareScenes.shareModel() })
    }
}
