import QtQuick
import Scenes

// The select-text sheet over a reply with a list, a table and code: all of it selected.
Item {
    property var fixtures

    Loader {
        anchors.fill: parent
        Component.onCompleted: setSource("qrc:/Vantrel/SelectTextSheet.qml", { model: ShareScenes.selectTextModel() })
    }
}
