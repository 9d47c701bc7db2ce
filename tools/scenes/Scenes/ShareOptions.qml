import QtQuick
import Scenes

// The share dialog over the share screen after Share: save as, copy, open, cancel.
Item {
    property var fixtures

    Loader {
        id: loader
        anchors.fill: parent
        Component.onCompleted: setSource("qrc:/Vantrel/ShareScreen.qml", { model: ShareScenes.shareModel() })
        onLoaded: Qt.callLater(() => loader.item.model.share())
    }
}
