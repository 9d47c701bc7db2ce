import QtQuick
import Vantrel
import Scenes

// The share dialog after "Open" found no image viewer: where the picture lies, over it, selectable.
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
    UnopenedLinkView {
        anchors.fill: parent
        link: SettingsScenes.unopenedLink("file:///run/user/1000/Tarvik/Vantrel/share/Opened-8c41d2e07b9a4f6e.png")
    }
}
