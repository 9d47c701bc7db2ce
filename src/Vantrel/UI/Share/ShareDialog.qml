// Our share dialog over a shared picture: save it as a file the user picks, copy it, or open it in the
// image viewer. It shows while the sheet's controller says so; closing it without a choice, a completed
// choice and a cancelled file choice each end it as the controller's table says. A save that fails
// says so here, and the dialog stays up for another place or another target.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Styleguide
import Vantrel

Item {
    id: dialog

    required property SharedPicture model
    // Whether the sheet of "Save image as…" is open (for tests).
    readonly property bool choosingFile: saveSheet.visible

    visible: model.sheet.showing

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.35)
        TapHandler { onTapped: dialog.model.closeDialog() }
    }

    Rectangle {
        id: panel
        objectName: "sharePanel"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 8 }
        height: column.implicitHeight + 16
        radius: 16
        color: Scheme.colors.elevatedBackground

        Column {
            id: column
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 8 }
            spacing: 2

            Text {
                width: parent.width
                height: 40
                text: qsTr("Vantrel Screenshot")
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: Typography.footnote
                font.weight: Font.DemiBold
                color: Scheme.colors.secondaryLabel
            }
            Text {
                objectName: "saveFailure"
                width: parent.width
                visible: dialog.model.saveFailed
                bottomPadding: 8
                text: qsTr("The image could not be saved there. Choose another place, or copy or open it instead.")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: Typography.footnote
                color: Scheme.colors.systemRed
            }
            Repeater {
                model: [
                    { name: "saveAs", title: qsTr("Save image as…"), symbol: "square.and.arrow.up" },
                    { name: "copy", title: qsTr("Copy image"), symbol: "doc.on.doc" },
                    { name: "open", title: qsTr("Open"), symbol: "arrow.up.left.and.arrow.down.right" },
                    { name: "cancel", title: qsTr("Cancel"), symbol: "" }
                ]
                delegate: AbstractButton {
                    id: target
                    required property var modelData
                    objectName: modelData.name
                    width: column.width
                    height: 48
                    enabled: modelData.name === "copy" || modelData.name === "cancel" || dialog.model.hasFile
                    onClicked: {
                        if (modelData.name === "saveAs")
                            saveSheet.begin()
                        else if (modelData.name === "copy")
                            dialog.model.copyImage()
                        else if (modelData.name === "open")
                            dialog.model.openImage()
                        else
                            dialog.model.closeDialog()
                    }
                    background: Rectangle {
                        radius: 10
                        color: target.pressed ? Scheme.colors.backgroundInputDeselected : "transparent"
                    }
                    contentItem: Row {
                        leftPadding: 12
                        spacing: 12
                        opacity: target.enabled ? 1 : 0.4
                        SymbolIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: target.modelData.symbol !== ""
                            name: target.modelData.symbol
                            size: 18
                            color: Scheme.colors.accentColor
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: target.modelData.title
                            textFormat: Text.PlainText
                            font.pixelSize: Typography.body
                            font.weight: target.modelData.name === "cancel" ? Font.DemiBold : Font.Normal
                            color: target.modelData.name === "cancel" ? Scheme.colors.appForeground
                                                                      : Scheme.colors.accentColor
                        }
                    }
                }
            }
        }
    }

    SaveImageSheet {
        id: saveSheet
        objectName: "saveSheet"
        model: dialog.model
        onSaveChosen: path => dialog.model.saveImageAs(path)
        onCancelled: dialog.model.saveImageCancelled()
    }
}
