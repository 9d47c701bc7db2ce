import QtQuick
import Scenes

// The share dialog over the share screen: save as, copy, open, cancel. No picture is rendered here (the
// scene is grabbed before a render could end), so the targets that need its file are shown disabled.
Item {
    property var fixtures

    Loader {
        anchors.fill: parent
        Component.onCompleted: {
            const model = ShareScenes.shareModel()
            setSource("qrc:/Vantrel/ShareScreen.qml", { model: model })
            model.sheet.presented = true
        }
    }
}
