// "Save image as…", as a sheet that fits the phone-sized window: the file's name, suggested in the
// folder it starts in (Pictures), the folder with a way up and its subfolders to go down into. The
// name may also be a path of its own (absolute, or under "~/"). Save or Return asks before replacing
// a file; Cancel or Escape leaves the share dialog as it was.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Qt.labs.folderlistmodel
import Styleguide
import Vantrel

Popup {
    id: sheet

    required property SharedPicture model
    // The folder shown, as a path.
    property string folder
    // The file the name stands for in that folder; empty while it names none.
    readonly property string path: model.savePath(nameField.text, folder)
    property bool chosen: false

    signal saveChosen(string path)
    signal cancelled()

    function begin() {
        folder = model.saveStartFolder()
        nameField.text = model.suggestedSaveName(folder)
        open()
    }
    function save() {
        if (path === "")
            return
        if (model.fileExists(path)) {
            replaceAlert.target = path
            replaceAlert.open()
            return
        }
        finish(path)
    }
    function finish(target) {
        chosen = true
        close()
        saveChosen(target)
    }
    // A folder's address, each part escaped, so that names with "#" or "%" stay names.
    function urlOf(folderPath: string): string {
        return "file://" + folderPath.split("/").map(encodeURIComponent).join("/")
    }
    function goUp() {
        const cut = folder.lastIndexOf("/")
        if (cut > 0)
            folder = folder.slice(0, cut)
        else if (folder !== "/")
            folder = "/"
    }

    parent: T.Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    padding: 0
    width: parent ? parent.width - 16 : 0
    height: parent ? Math.min(parent.height - 48, 560) : 0
    x: 8
    y: parent ? parent.height - height - 8 : 0
    T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.35) }
    onAboutToShow: chosen = false
    onOpened: {
        nameField.forceActiveFocus()
        // The name without its suffix, ready to be typed over.
        const dot = nameField.text.lastIndexOf(".")
        nameField.select(0, dot > 0 ? dot : nameField.text.length)
    }
    onClosed: if (!chosen) cancelled()

    background: Rectangle {
        radius: 16
        color: Scheme.colors.elevatedBackground
    }

    // The items inside name each other by id, which makes this assignment immediate instead of
    // deferred; the content is always ours, so only the deferral is lost.
    contentItem: Item { // qmllint disable deferred-property-id
        Item {
            id: bar
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 52

            Text {
                anchors.centerIn: parent
                text: qsTr("Save image as…")
                textFormat: Text.PlainText
                font.pixelSize: Typography.headline
                font.weight: Font.DemiBold
                color: Scheme.colors.appForeground
            }
            Button {
                id: cancelButton
                objectName: "cancelSave"
                anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
                flat: true
                text: qsTr("Cancel")
                onClicked: sheet.close()
                contentItem: Text {
                    text: cancelButton.text
                    textFormat: Text.PlainText
                    font.pixelSize: Typography.body
                    color: Scheme.colors.accentColor
                }
                background: Item {}
            }
            Button {
                id: saveButton
                objectName: "confirmSave"
                anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                flat: true
                enabled: sheet.path !== ""
                text: qsTr("Save")
                onClicked: sheet.save()
                contentItem: Text {
                    text: saveButton.text
                    textFormat: Text.PlainText
                    font.pixelSize: Typography.body
                    font.weight: Font.DemiBold
                    color: Scheme.colors.accentColor
                    opacity: saveButton.enabled ? 1 : 0.4
                }
                background: Item {}
            }
        }

        TextField {
            id: nameField
            objectName: "saveName"
            anchors { left: parent.left; right: parent.right; top: bar.bottom; margins: 16; topMargin: 4 }
            color: Scheme.colors.label
            selectByMouse: true
            font.pixelSize: Typography.body
            onAccepted: sheet.save()
            background: Rectangle {
                radius: 8
                color: Scheme.colors.backgroundInputDeselected
                border.color: Scheme.colors.inputMessageBorder
            }
        }

        // The folder: up to its parent, its path, then its subfolders.
        Item {
            id: folderRow
            anchors { left: parent.left; right: parent.right; top: nameField.bottom; topMargin: 12 }
            height: 44

            AbstractButton {
                id: upButton
                objectName: "folderUp"
                anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
                width: 44
                height: 44
                enabled: sheet.folder !== "/"
                Accessible.name: qsTr("Enclosing Folder")
                onClicked: sheet.goUp()
                contentItem: Item {
                    SymbolIcon {
                        anchors.centerIn: parent
                        name: "chevron.right"
                        rotation: 180
                        size: 16
                        color: Scheme.colors.accentColor
                        opacity: upButton.enabled ? 1 : 0.4
                    }
                }
            }
            Text {
                objectName: "saveFolder"
                anchors { left: upButton.right; right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                text: sheet.folder
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                font.pixelSize: Typography.footnote
                font.weight: Font.DemiBold
                color: Scheme.colors.secondaryLabel
            }
        }
        Rectangle {
            id: separator
            anchors { left: parent.left; right: parent.right; top: folderRow.bottom }
            height: 1
            color: Scheme.colors.inputMessageBorder
        }
        ListView {
            objectName: "folderList"
            anchors { left: parent.left; right: parent.right; top: separator.bottom; bottom: parent.bottom
                      bottomMargin: 8 }
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            model: FolderListModel {
                folder: sheet.folder ? sheet.urlOf(sheet.folder) : ""
                showFiles: false
                showDotAndDotDot: false
                showHidden: false
                sortCaseSensitive: false
            }
            delegate: ItemDelegate {
                id: folderItem
                required property string fileName
                required property string filePath
                objectName: "folder_" + fileName
                width: ListView.view.width
                height: 44
                onClicked: sheet.folder = filePath
                background: Rectangle {
                    color: folderItem.down ? Scheme.colors.backgroundInputDeselected : "transparent"
                }
                contentItem: Item { // qmllint disable deferred-property-id
                    Text {
                        anchors { left: parent.left; leftMargin: 8; right: chevron.left; rightMargin: 8
                                  verticalCenter: parent.verticalCenter }
                        text: folderItem.fileName
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: Typography.body
                        color: Scheme.colors.label
                    }
                    SymbolIcon {
                        id: chevron
                        anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                        name: "chevron.right"
                        size: 13
                        color: Scheme.colors.secondaryLabel
                    }
                }
            }
        }
    }

    AlertDialog {
        id: replaceAlert
        objectName: "replaceAlert"
        property string target
        parent: T.Overlay.overlay
        heading: qsTr("Replace “%1”?").arg(target.slice(target.lastIndexOf("/") + 1))
        message: qsTr("A file of that name already exists in that folder. Replacing it overwrites its contents.")
        buttons: [{text: qsTr("Cancel"), role: "cancel"},
                  {text: qsTr("Replace"), role: "destructive", action: () => sheet.finish(replaceAlert.target)}]
    }
}
