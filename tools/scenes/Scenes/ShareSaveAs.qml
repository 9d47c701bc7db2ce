import QtQuick
import Scenes

// "Save image as…" over the share dialog: the suggested name selected, a folder with its subfolders.
Item {
    property var fixtures

    // The object of that name among the item's children and resources (a popup is a resource).
    function find(object, name) {
        if (!object)
            return null
        if (object.objectName === name)
            return object
        for (const list of [object.children, object.resources]) {
            for (let i = 0; list && i < list.length; ++i) {
                const found = find(list[i], name)
                if (found)
                    return found
            }
        }
        return null
    }

    Loader {
        id: screen
        anchors.fill: parent
        Component.onCompleted: {
            const model = ShareScenes.shareModel()
            setSource("qrc:/Vantrel/ShareScreen.qml", { model: model })
            model.sheet.presented = true
            // Once the screen is in the window, where the sheet opens.
            const sheet = parent.find(screen.item, "saveSheet")
            Qt.callLater(() => {
                sheet.begin()
                sheet.folder = ShareScenes.picturesFolder()
            })
        }
    }
}
